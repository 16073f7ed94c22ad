// The page as the screen and the page images show it: white paper in a one-pixel black frame,
// as many pixels a side as one rounding gives.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace platform::gdi {
class Surface;
}

namespace preview {

/// Pixels along a page side `inches` long at `dpi` and `zoom` percent, rounded to the nearest
/// with ties to even. Not bounded: a size from a snapshot is checked before a bitmap is made of
/// it.
double PagePixels(double inches, double dpi, double zoom);

/// White paper filling `paper`, framed by a black line one pixel wide on its edge. The surface
/// keeps the solid pen (copy mode) and brush it was drawn with.
void DrawPaper(platform::gdi::Surface& surface, const platform::gdi::Rect& paper);

} // namespace preview
