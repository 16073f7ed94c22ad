#include "devices/PageFrame.h"

#include "platform/gdi/Surface.h"

#include <cmath>

namespace preview {

double PagePixels(double inches, double dpi, double zoom) {
    // The default floating-point rounding mode is to nearest, ties to even.
    return std::nearbyint(dpi * inches * zoom / 100);
}

void DrawPaper(platform::gdi::Surface& surface, const platform::gdi::Rect& paper) {
    surface.setPen({platform::gdi::psSolid, platform::gdi::pmCopy, 1, platform::gdi::clBlack});
    surface.setBrush({platform::gdi::bsSolid, platform::gdi::clWhite, nullptr});
    surface.rectangle(paper);
}

} // namespace preview
