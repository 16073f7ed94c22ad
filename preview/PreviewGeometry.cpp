/*
 * Turns zoom requests and box measurements into zoom percentages and pixel sizes, keeping no
 * state. ResolveZoom() either clamps a request or calls back for a fit, which FitWidthZoom() and
 * FitPageZoom() can compute. Both fits work on what the shadow and ruler bands leave of the box,
 * and derive the vertical margin from the page width too.
 */
#include "preview/PreviewGeometry.h"

#include "devices/PageFrame.h"

#include <algorithm>
#include <cmath>

namespace preview {

int RoundEven(double x) {
    // The default floating-point rounding mode is to nearest, ties to even.
    return int(std::nearbyint(x));
}

bool HasTopRuler(TRulerType ruler) {
    return ruler == rtHorizCm || ruler == rtBothCm || ruler == rtHorizIn || ruler == rtBothIn;
}

bool HasLeftRuler(TRulerType ruler) {
    return ruler == rtVertCm || ruler == rtBothCm || ruler == rtVertIn || ruler == rtBothIn;
}

bool IsMetricRuler(TRulerType ruler) {
    return ruler == rtHorizCm || ruler == rtVertCm || ruler == rtBothCm;
}

int LeftBand(TRulerType ruler) {
    return HasLeftRuler(ruler) ? kRulerBandWidth : 0;
}

int TopBand(TRulerType ruler) {
    return HasTopRuler(ruler) ? kRulerBandWidth : 0;
}

// Only the chosen callback runs, and its result is not clamped. -2 asks for the page width, -1 for
// the whole page; 0 gives 10 and 500 gives 200.
double ResolveZoom(double v, const std::function<double()>& fitWidth,
                   const std::function<double()>& fitPage) {
    if (v <= kFitWidthRequest) {
        return fitWidth();
    }
    if (v < 0) {
        return fitPage();
    }
    return std::clamp(v, kMinZoom, kMaxZoom);
}

double IncreasedZoom(double zoom, int inc) {
    return zoom + inc;
}

std::optional<double> DecreasedZoom(double zoom, int inc) {
    // A step larger than the zoom would give a negative value, which ResolveZoom() reads as a
    // request for a fit.
    if (zoom <= inc) {
        return std::nullopt;
    }
    return zoom - inc;
}

namespace {

/// (MP / 50 + 1): the page plus a scaled margin on both sides, in page widths.
double scaledWidthFactor(double marginPercent) {
    return marginPercent / 50 + 1;
}

} // namespace

double FitWidthZoom(const TFitParams& p) {
    const double a = p.box.outerWidth - p.shadowDepth - LeftBand(p.ruler);
    const double b = p.box.outerHeight - p.shadowDepth - TopBand(p.ruler);
    const double px = p.pagePixelsX;
    const double mp = p.marginPercent;
    const int bw = p.box.frameWidth;

    double c = 0;
    int f = 0;
    // A fixed margin keeps its pixels at any zoom, so it comes off the box; a scaled one grows
    // with the page, so it goes into the divisor.
    if (p.marginMethod == mmFixed) {
        const int m = RoundEven(px * mp / 100);
        c = (a - (bw + 2 * m)) / px;
        f = RoundEven(px * mp / 100);
    } else {
        c = (a - bw) / (px * scaledWidthFactor(mp));
        f = RoundEven(px * mp / 100 * c);
    }
    // With a 600, frame 4, px 800 and a fixed 5 % margin, c is (600 - 84) / 800 = 0.645. A page
    // 1000 high then needs 645 + 80 = 725; with less height, a 16 pixel bar lowers the result to
    // 62.5.
    if (b - p.box.frameHeight >= c * p.pagePixelsY + 2 * f) {
        return c * 100;
    }
    // The page is taller than the box: the vertical scroll bar will take part of the width.
    if (p.marginMethod == mmFixed) {
        c = (a - (bw + 2 * f + p.box.vertBarWidth)) / px;
    } else {
        c = (a - bw - p.box.vertBarWidth) / (px * scaledWidthFactor(mp));
    }
    return c * 100;
}

double FitPageZoom(const TFitParams& p) {
    // Four pixels of slack instead of the frame, so that no scroll bar appears.
    const double a = p.box.outerWidth - p.shadowDepth - LeftBand(p.ruler) - 4;
    const double b = p.box.outerHeight - p.shadowDepth - TopBand(p.ruler) - 4;
    const double px = p.pagePixelsX;
    const double py = p.pagePixelsY;
    const double mp = p.marginPercent;
    double d = 0;
    double e = 0;
    if (p.marginMethod == mmFixed) {
        const int m = RoundEven(px * mp / 100);
        d = (a - 2 * m) / px;
        e = (b - 2 * m) / py;
    } else {
        d = a / (px * scaledWidthFactor(mp));
        // At 5 %, a page of 800 × 1000 pixels needs 1000 + 80 in height.
        e = b / (py + px * mp / 50);
    }
    return (d > e ? e : d) * 100;
}

int MarginPixels(TMarginMethod method, double pagePixelsX, double marginPercent, double zoom) {
    if (method == mmFixed) {
        return RoundEven(pagePixelsX * marginPercent / 100);
    }
    return RoundEven(pagePixelsX * marginPercent / 100 * zoom / 100);
}

TBitmapSize PageBitmapSize(double pageWidth, double pageHeight, double xdpi, double ydpi,
                           double zoom, int shadowDepth, TRulerType ruler) {
    // Shadow and bands are added after zooming, so they keep their pixel size.
    return {int(PagePixels(pageWidth, xdpi, zoom)) + shadowDepth + LeftBand(ruler),
            int(PagePixels(pageHeight, ydpi, zoom)) + shadowDepth + TopBand(ruler)};
}

} // namespace preview
