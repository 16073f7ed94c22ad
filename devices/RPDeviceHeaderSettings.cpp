/*
 * Writes a report header's printer wishes into the device's settings record, bin, copies and paper
 * directly and the rest through setters, then marks the record changed for the device to apply.
 */
#include "devices/RPDeviceHeaderSettings.h"

#include "devices/RPPrinterDevice.h"

namespace preview {

// With collation or duplex to set, the device's setters throw while a job prints, so call this
// between jobs.
void ApplyHeaderPrinterSettings(TRPPrinterDevice& device, const THeaderPrinterSettings& settings,
                                bool keepDialogSettings) {
    if (device.NoPrinters()) {
        return;
    }
    if (!keepDialogSettings) {
        if (platform::DeviceSettings* s = device.DevMode()) {
            s->defaultSource = settings.bin;
        }
        if (settings.collate) {
            device.SetCollate(*settings.collate);
        }
        if (settings.duplex) {
            device.SetDuplex(*settings.duplex);
        }
        if (platform::DeviceSettings* s = device.DevMode()) {
            s->copies = settings.copies;
        }
    }
    if (platform::DeviceSettings* s = device.DevMode()) {
        s->paperSize = settings.paperSize;
        s->paperWidth = settings.paperWidth;
        s->paperLength = settings.paperLength;
    }
    device.MarkSettingsChanged();
}

} // namespace preview
