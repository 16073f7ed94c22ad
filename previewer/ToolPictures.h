// The pictures of Snapview's tool buttons, painted at start so that no image file has to ship.
// Qt derives each picture's disabled state from it.
#pragma once

#include <QIcon>

namespace previewer {

enum class ToolPicture {
    Open,
    ZoomIn,
    ZoomOut,
    PageWidth,
    WholePage,
    PrevPage,
    NextPage,
    Print,
    Done
};

QIcon toolPicture(ToolPicture picture);

} // namespace previewer
