// The printer settings of a snapshot's header in the form the printer device takes them.
#pragma once

#include "devices/RPDeviceHeaderSettings.h"

namespace snapshot {

struct TSnapshotPrinterSettings;

/// The settings as a file of `version` records them: collation and duplex only from version 2000
/// on, so that an older file leaves the printer's own.
preview::THeaderPrinterSettings DevicePrinterSettings(const TSnapshotPrinterSettings& settings,
                                                      int version);

} // namespace snapshot
