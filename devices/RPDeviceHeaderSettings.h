// The printer settings a report's header asks for, put on the printer device after the header
// has been read. The engine above hands them down in this form, so the devices need not know
// the file they came from.
#pragma once

#include <cstdint>
#include <optional>

namespace preview {

class TRPPrinterDevice;

/// What a header records for the printer, with the values of a header that records nothing.
struct THeaderPrinterSettings {
    std::int16_t bin = 265;
    std::int16_t copies = 1;
    /// Absent where the header does not record them (files before version 2000).
    std::optional<bool> collate;
    std::optional<int> duplex;
    std::int16_t paperSize = 1;
    std::int16_t paperWidth = 0;
    std::int16_t paperLength = 0;
};

/// Bin, copies and the collation and duplex the header has go to the printer unless
/// `keepDialogSettings` (the user chose them in a dialog); paper size, width and length always
/// do. Fields go only into settings the printer has; without a printer nothing changes.
void ApplyHeaderPrinterSettings(TRPPrinterDevice& device, const THeaderPrinterSettings& settings,
                                bool keepDialogSettings);

} // namespace preview
