// The playback engine on the program's printer: the header's printer settings go to the shared
// printer device and the run's device names (macros, status line) are the printer's.
#pragma once

#include "snapshot/RPFPrint.h"

namespace preview {

class TRPPrinterDevice;

class TPrinterPlayback : public snapshot::TFilePrinter {
public:
    /// Plays on `printer` (the shared one unless a test gives another).
    explicit TPrinterPlayback(TRPPrinterDevice& printer);
    TPrinterPlayback();

protected:
    void ApplyHeaderPrinterSettings(const snapshot::TSnapshotPrinterSettings& settings,
                                    bool keepDialogSettings) override;
    void SetRunDeviceNames(snapshot::TRunValues& run) const override;

private:
    TRPPrinterDevice& printer_;
};

} // namespace preview
