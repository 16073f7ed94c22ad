// Window fonts on screens of any scale. Some faces the windows are laid out in exist only as
// bitmaps drawn for one size ("MS Sans Serif" of fonts-wine): on a screen that scales the window
// (device pixel ratio other than 1) such a face cannot be drawn at the scaled size, and its text
// comes out with gaps between the letters. There a scalable face of the same pixel size stands
// in; at scale 1 the face stays as laid out.
#pragma once

#include <QFont>

namespace platform {

/// The face drawn in place of one that cannot be scaled.
inline constexpr const char* kScalableStandIn = "Arial";

/// `font` as it can be drawn at `scale` screen pixels per window pixel.
QFont fontForScale(const QFont& font, double scale);

} // namespace platform
