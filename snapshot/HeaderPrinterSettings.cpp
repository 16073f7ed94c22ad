#include "snapshot/HeaderPrinterSettings.h"

#include "snapshot/RPDefine.h"
#include "snapshot/SnapshotInput.h"

namespace snapshot {

preview::THeaderPrinterSettings DevicePrinterSettings(const TSnapshotPrinterSettings& settings,
                                                      int version) {
    preview::THeaderPrinterSettings device;
    device.bin = settings.bin;
    device.copies = settings.copies;
    if (version >= kVersionPageSizes) {
        device.collate = settings.collate;
        device.duplex = settings.duplex;
    }
    device.paperSize = settings.paperSize;
    device.paperWidth = settings.paperWidth;
    device.paperLength = settings.paperLength;
    return device;
}

} // namespace snapshot
