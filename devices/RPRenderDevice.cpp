#include "devices/RPRenderDevice.h"

#include "devices/RPFontManager.h"
#include "platform/gdi/RasterSurface.h"

namespace preview {

namespace {

// The own bitmap only stands in until the caller binds the real one: nothing drawn on it is
// ever shown, so it is kept tiny rather than a page at 600 pixels per inch.
constexpr int kOwnBitmapSize = 16;

} // namespace

TRPRenderDevice::TRPRenderDevice() {
    setPageSizeInches(8.5, 11);
    printing_ = true;
}

TRPRenderDevice::~TRPRenderDevice() = default;

void TRPRenderDevice::BindCanvas(platform::gdi::Surface* surface) {
    bound_ = surface;
    if (bound_ != nullptr) {
        own_.reset();
    }
}

platform::gdi::Surface* TRPRenderDevice::Canvas() {
    if (bound_ != nullptr) {
        return bound_;
    }
    if (!own_) {
        own_ = std::make_unique<platform::gdi::RasterSurface>(kOwnBitmapSize, kOwnBitmapSize,
                                                              kRenderDeviceDpi, kRenderDeviceDpi);
    }
    return own_.get();
}

int TRPRenderDevice::TextWidth(std::string_view text, const TRPTextFont& font) const {
    return TRPFontManager::Instance().TextWidth(text, font);
}

} // namespace preview
