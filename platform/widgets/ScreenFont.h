// Window fonts on screens of any scale. Some faces the windows are laid out in exist only as
// bitmaps drawn for one size ("MS Sans Serif" of fonts-wine): on a screen that scales the window
// (device pixel ratio other than 1) such a face cannot be drawn at the scaled size, and its text
// comes out with gaps between the letters. Others have no bold design of their own ("Tahoma" of
// fonts-wine, whose bold face is no heavier and is left out): their bold is the regular face
// thickened, by a whole pixel on the bitmaps of the laid-out size but only by a twenty-fourth of
// the size on the outlines drawn at other scales, which reads as regular. In both cases a
// scalable face of the same pixel size stands in; at scale 1 the face stays as laid out.
#pragma once

#include <QFont>

class QWidget;

namespace platform {

/// The face drawn in place of one that cannot be scaled.
inline constexpr const char* kScalableStandIn = "Arial";

/// `font` as it can be drawn at `scale` screen pixels per window pixel.
QFont fontForScale(const QFont& font, double scale);

/// Gives `widget` `layoutFont` as it can be drawn on the screen the widget's window is on, now
/// and whenever that window moves to a screen of another scale.
void keepFontForScreen(QWidget& widget, const QFont& layoutFont);

} // namespace platform
