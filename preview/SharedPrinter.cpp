#include "preview/SharedPrinter.h"

#include "devices/RPDeviceHeaderSettings.h"
#include "devices/RPPrinterDevice.h"
#include "snapshot/HeaderPrinterSettings.h"

namespace preview {

bool TRPSharedPrinter::NoPrinters() {
    return device_.NoPrinters();
}

TRPDeviceItem TRPSharedPrinter::OpenSelected() {
    device_.SetContext(TRPContextKind::Information);
    // Named as the printer list names it: queues are listed by name alone, so the dialog shows
    // the queue's name rather than its device URI as a port.
    const std::vector<TRPDeviceItem> printers = device_.Printers();
    const int index = device_.PrinterIndex();
    if (index >= 0 && index < static_cast<int>(printers.size())) {
        return printers[static_cast<std::size_t>(index)];
    }
    return {device_.DeviceName(), {}, {}};
}

bool TRPSharedPrinter::PrinterSetup() {
    return device_.PrinterSetupDialog();
}

TRPBaseDevice& TRPSharedPrinter::Device() {
    return device_;
}

void TRPSharedPrinter::ApplyHeaderSettings(const snapshot::TSnapshotPrinterSettings& settings,
                                           bool keepDialogSettings, int version) {
    ApplyHeaderPrinterSettings(device_, snapshot::DevicePrinterSettings(settings, version),
                               keepDialogSettings);
}

} // namespace preview
