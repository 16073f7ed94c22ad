// TReportSystem: the holder of the Output Options dialog's permissions and of the printer
// choices the dialog remembers from one use to the next. It never runs a report.
#pragma once

#include <cstdint>

namespace preview {

enum TSystemSetup : std::uint8_t {
    ssAllowSetup,
    ssAllowCopies,
    ssAllowCollate,
    ssAllowDuplex,
    ssAllowDestPreview,
    ssAllowDestPrinter,
    ssAllowDestFile,
    ssAllowPrinterSetup,
    ssAllowPreviewSetup
};

/// A set of TSystemSetup values, bit n for value n.
class TSystemSetups {
public:
    static constexpr std::uint16_t kAllBits = 511;

    constexpr TSystemSetups() = default;
    constexpr explicit TSystemSetups(std::uint16_t bits)
        : bits_(bits & kAllBits) {}

    constexpr bool Has(TSystemSetup s) const { return (bits_ >> s) & 1u; }
    constexpr void Exclude(TSystemSetup s) { bits_ = std::uint16_t(bits_ & ~(1u << s)); }
    constexpr std::uint16_t Bits() const { return bits_; }
    friend constexpr bool operator==(TSystemSetups, TSystemSetups) = default;

private:
    std::uint16_t bits_ = kAllBits;
};

/// 0 simplex, 1 vertical (long-edge binding), 2 horizontal (short-edge), as the devices count.
enum TDuplex { dupSimplex, dupVertical, dupHorizontal };

/// The printer choices remembered between uses of the dialog.
struct TSystemPrinter {
    int Copies = 1;
    bool Collate = false;
    TDuplex Duplex = dupSimplex;
};

class TReportSystem {
public:
    TSystemSetups SystemSetups;
    TSystemPrinter SystemPrinter;
};

} // namespace preview
