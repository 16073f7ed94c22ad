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
/// The page is played over the paper, so most of the decoration is its white inside; only the
/// pixels that can take their colour from outside it are scaled, the rest is filled white. Null
/// when there is no memory for the image.
QImage UpscaleDecoration(const QImage& decoration, QSize size, const platform::gdi::Rect& white);

} // namespace preview
