#include "preview/SharedPrinter.h"

#include "preview/RPDeviceHeaderSettings.h"
#include "preview/RPPrinterDevice.h"

namespace preview {

bool TRPSharedPrinter::NoPrinters() {
    return device_.NoPrinters();
}

TRPDeviceItem TRPSharedPrinter::OpenSelected() {
    device_.SetContext(TRPContextKind::Information);
    return {device_.DeviceName(), device_.DriverName(), device_.PortName()};
}

bool TRPSharedPrinter::PrinterSetup() {
    return device_.PrinterSetupDialog();
}

TRPBaseDevice& TRPSharedPrinter::Device() {
    return device_;
}

void TRPSharedPrinter::ApplyHeaderSettings(const snapshot::TSnapshotPrinterSettings& settings,
                                           bool keepDialogSettings, int version) {
    ApplySnapshotPrinterSettings(device_, settings, keepDialogSettings, version);
}

} // namespace preview
