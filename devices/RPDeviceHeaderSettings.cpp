#include "devices/RPDeviceHeaderSettings.h"

#include "devices/RPPrinterDevice.h"
#include "snapshot/RPDefine.h"
#include "snapshot/SnapshotInput.h"

namespace preview {

void ApplySnapshotPrinterSettings(TRPPrinterDevice& device,
                                  const snapshot::TSnapshotPrinterSettings& settings,
                                  bool keepDialogSettings, int version) {
    if (device.NoPrinters()) {
        return;
    }
    if (!keepDialogSettings) {
        if (platform::DeviceSettings* s = device.DevMode()) {
            s->defaultSource = settings.bin;
        }
        if (version >= snapshot::kVersionPageSizes) {
            device.SetCollate(settings.collate);
            device.SetDuplex(settings.duplex);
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
