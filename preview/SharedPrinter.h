// The shared printer device as the Output Options dialog and the print job use it.
#pragma once

#include "preview/PrintJob.h"

namespace preview {

class TRPPrinterDevice;

class TRPSharedPrinter final : public TRPPrinterAccess {
public:
    /// `device` (not owned) is the program's one printer device.
    explicit TRPSharedPrinter(TRPPrinterDevice& device)
        : device_(device) {}

    bool NoPrinters() override;
    TRPDeviceItem OpenSelected() override;
    bool PrinterSetup() override;
    TRPBaseDevice& Device() override;
    void ApplyHeaderSettings(const snapshot::TSnapshotPrinterSettings& settings,
                             bool keepDialogSettings, int version) override;

private:
    TRPPrinterDevice& device_;
};

} // namespace preview
