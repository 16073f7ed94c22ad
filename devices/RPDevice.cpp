#include "devices/RPDevice.h"

#include <QPageSize>
#include <QSizeF>

#include <cmath>

namespace preview {

namespace {

// The paper codes 1 to 41 are the standard sizes every driver of the platform knows.
constexpr int kFirstStandardPaper = 1;
constexpr int kLastStandardPaper = 41;
constexpr int kUserDefinedPaper = 256;
// Folio (8.5 × 13 in) is the one standard code Qt's page sizes do not map.
constexpr int kFolioPaper = 14;

int roundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

std::optional<TRPPaperInches> StandardPaperSize(int code) {
    if (code == -1 || code == kUserDefinedPaper) {
        return TRPPaperInches{0, 0};
    }
    if (code < kFirstStandardPaper || code > kLastStandardPaper) {
        return std::nullopt;
    }
    if (code == kFolioPaper) {
        return TRPPaperInches{8.5, 13};
    }
    const QPageSize page(QPageSize::id(code));
    if (!page.isValid()) {
        return std::nullopt;
    }
    // Qt keeps inch-defined sizes to two decimals (4.12 for the #10 envelope) but their point
    // sizes exactly; metric sizes are exact in millimetres.
    if (page.definitionUnits() == QPageSize::Millimeter) {
        const QSizeF mm = page.definitionSize();
        return TRPPaperInches{mm.width() / 25.4, mm.height() / 25.4};
    }
    const QSizeF points = page.size(QPageSize::Point);
    return TRPPaperInches{points.width() / 72, points.height() / 72};
}

TRPBaseDevice::TRPBaseDevice() {
    setPageSizeInches(8.5, 11);
}

void TRPBaseDevice::setPageSizeInches(double width, double height) {
    // The constructor calls this too, before a device of another kind exists, and means the
    // base's resolution then; every later call means the device's own.
    pageWidth_ =
        roundHalfEven(width * XDPI()); // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
    pageHeight_ =
        roundHalfEven(height * YDPI()); // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
}

int TRPBaseDevice::TextWidth(std::string_view /*text*/, const TRPTextFont& /*font*/) const {
    return 0;
}

void TRPBaseDevice::RawOut(std::span<const std::uint8_t> /*data*/) {}

void TRPBaseDevice::NextSheet(bool /*start*/) {}

bool TRPBaseDevice::SelectBinByName(std::string_view name, bool /*exact*/) {
    binName_ = std::string(name);
    return true;
}

bool TRPBaseDevice::SelectPaperByName(std::string_view name, bool /*exact*/) {
    paperName_ = std::string(name);
    return true;
}

void TRPBaseDevice::GetCustomPaperLimits(TRPPaperLimits& /*limits*/) const {}

bool TRPBaseDevice::SetPaperSize(int code, int width, int length) {
    if (width != 0 && length != 0) {
        pageWidth_ = roundHalfEven(XDPI() * width / 254.0);
        pageHeight_ = roundHalfEven(YDPI() * length / 254.0);
        return true;
    }
    const TRPPaperInches size = StandardPaperSize(code).value_or(TRPPaperInches{8.5, 11});
    setPageSizeInches(size.width, size.height);
    return true;
}

} // namespace preview
