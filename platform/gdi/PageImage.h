// The bitmap a page is painted on.
#pragma once

#include <QImage>

namespace platform::gdi {

/// A `width` × `height` image of 32-bit pixels for a page to be painted on, its pixels not yet
/// set (they may hold an earlier page's); null when there is no memory for it.
///
/// A page bitmap is megabytes large and painted from end to end at once. Where the system
/// grants them, its memory comes in huge pages: the processor then takes one fault for each
/// 2 MiB instead of one for each 4 KiB, which made the first paint of a letter page at 300 dpi
/// about four times faster. The memory of a page that is gone serves the next page of the same
/// size, already faulted in.
QImage newPageImage(int width, int height, QImage::Format format = QImage::Format_RGB32);

} // namespace platform::gdi
