// The drawing state a surface keeps between calls and save() and restore() bring back, with the
// values every new surface starts with. Surface holds it once for every back end; each back end
// keeps its clip (and what it derives from the state, such as a realised font) beside it in the
// form it draws with.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace platform::gdi {

struct DrawingState {
    /// Solid, black, one pixel wide.
    Pen pen;
    /// Solid white.
    Brush brush;
    BkMode bkMode = BkMode::Opaque;
    Color bkColor = clWhite;
    Color textColor = clBlack;
    /// Left and top of the text at the given point.
    TextAlign textAlign;
    PolyFillMode fillMode = PolyFillMode::Alternate;
    ArcDirection arcDirection = ArcDirection::CounterClockwise;
    StretchMode stretchMode = StretchMode::ColorOnColor;
    Point position;
    Transform world;
    /// None: the back end's default font.
    FontPtr font;
};

} // namespace platform::gdi
