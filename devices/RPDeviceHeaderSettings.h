// The printer settings a snapshot's header carries, put on the printer device after the header
// has been read.
#pragma once

namespace snapshot {
struct TSnapshotPrinterSettings;
}

namespace preview {

class TRPPrinterDevice;

/// Bin, collation, duplex (files from version 2000 on) and copies go to the printer unless
/// `keepDialogSettings` (the user chose them in a dialog); paper size, width and length always
/// do. Fields go only into settings the printer has; without a printer nothing changes.
void ApplySnapshotPrinterSettings(TRPPrinterDevice& device,
                                  const snapshot::TSnapshotPrinterSettings& settings,
                                  bool keepDialogSettings, int version);

} // namespace preview
