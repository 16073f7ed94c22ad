// What the preview draws around and over the page before the page's own records: the drop
// shadow, the ruler bands with their marks and labels, the white paper with its frame, and the
// grid.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "preview/PreviewGeometry.h"

namespace platform::gdi {
class Surface;
}

namespace preview {

inline constexpr platform::gdi::Color kRulerCornerColor = platform::gdi::rgb(192, 192, 192);
inline constexpr platform::gdi::Color kRulerBandColor = platform::gdi::rgb(255, 255, 128);

struct TDecoration {
    /// The bitmap: W × H pixels.
    int width = 0;
    int height = 0;
    int shadowDepth = 0;
    TRulerType ruler = rtNone;
    /// The scroll box's colour, shown in the corners the shadow leaves free.
    platform::gdi::Color background = platform::gdi::clWhite;
    /// The page in inches, for the ruler steps.
    double pageWidth = 8.5;
    double pageHeight = 11;
    /// Pixels per inch of the screen, for the size of the ruler labels.
    int labelDpi = 96;
};

/// Shadow, ruler bands, ruler marks and paper, in that order, each a filled rectangle drawn with
/// a solid one-pixel pen in copy mode.
void DrawPageDecoration(platform::gdi::Surface& surface, const TDecoration& d);

struct TGrid {
    platform::gdi::Pen pen;
    /// Inches between lines; 0 draws none.
    double horizontal = 0;
    double vertical = 0;
    double xdpi = 96;
    double ydpi = 96;
    double zoom = 100;
};

/// Grid lines over the paper (not over the frame); the surface's pen is kept.
void DrawGrid(platform::gdi::Surface& surface, const TDecoration& d, const TGrid& grid);

/// The paper of decoration `d`, its frame included: inside the ruler bands, short of the shadow.
platform::gdi::Rect PaperRect(const TDecoration& d);

/// The inside of the paper, within its frame, where decoration `d` with `grid` leaves the
/// paper white; empty when grid lines cross it.
platform::gdi::Rect WhitePaper(const TDecoration& d, const TGrid& grid);

} // namespace preview
