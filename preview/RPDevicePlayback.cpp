/*
 * Ties snapshot playback to a printer device, which receives the header's settings and supplies
 * the run's device names.
 */
#include "preview/RPDevicePlayback.h"

#include "preview/RPDeviceHeaderSettings.h"
#include "preview/RPPrinterDevice.h"

namespace preview {

TPrinterPlayback::TPrinterPlayback(TRPPrinterDevice& printer)
    : printer_(printer) {
    SetDevice(&printer_);
}

TPrinterPlayback::TPrinterPlayback()
    : TPrinterPlayback(SharedPrinterDevice()) {}

void TPrinterPlayback::ApplyHeaderPrinterSettings(
    const snapshot::TSnapshotPrinterSettings& settings, bool keepDialogSettings) {
    // The version decides whether collation and duplex are taken from the file.
    ApplySnapshotPrinterSettings(printer_, settings, keepDialogSettings, SnapshotHeader().version);
}

void TPrinterPlayback::SetRunDeviceNames(snapshot::TRunValues& run) const {
    // Asking for a name selects the default printer if none is selected yet.
    run.deviceName = printer_.DeviceName();
    run.deviceDriver = printer_.DriverName();
    run.devicePort = printer_.PortName();
}

} // namespace preview
