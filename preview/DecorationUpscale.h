// The decoration of a page on a scaled screen: drawn in the window's pixels, shown in the
// screen's.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QImage>
#include <QSize>

namespace preview {

/// `decoration` grown to `size` pixels, pixel for pixel what
/// `decoration.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)` gives, where the
/// pixels inside `white` (in the decoration's pixels; may be empty) are known to be white.
///
/// The page is played over the paper, so most of the decoration is its white inside. By a whole
/// factor (the same across and down) the pixels around `white` are grown into blocks and the
/// inside is only filled white; any other size is left to Qt's scaling. Null when there is no
/// memory for the image.
QImage UpscaleDecoration(const QImage& decoration, QSize size, const platform::gdi::Rect& white);

} // namespace preview
