// Text widths measured on a drawing surface in a report font (the printer's and the PDF
// page's measure), remembered for the whole run of a thread: a report measures the same fonts
// and many of the same texts on every page, and each fresh measurement makes a font and shapes
// the text.
#pragma once

#include "devices/RPDevice.h"

#include <string_view>

namespace platform::gdi {
class Surface;
}

namespace preview {

/// Width of `text` (Windows-1252) in `font` measured on `surface`, in its pixels; the font's
/// height is at least one pixel. The surface's own font is left as it was. A width depends
/// only on the font, the text and the kind of surface, and is given from memory when the same
/// three were measured before on the same thread; it is safe to call from more than one thread.
int SurfaceTextWidth(platform::gdi::Surface& surface, std::string_view text,
                     const TRPTextFont& font);

} // namespace preview
