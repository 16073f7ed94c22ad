// One image object for each picture a document draws more than once. A vector device (a PDF
// page) stores every image it is handed unless it has seen the very same image object before;
// a report that draws its logo on every page, or a picture drawn again by reference, hands it
// pixels decoded afresh each time. Images of the same pixels are given here as one object.
#pragma once

#include <QImage>

namespace platform::gdi {

/// An image with the pixels, size and format of `image`: the first one of those seen, so that
/// drawing it again is recognised as the same image. Remembers a bounded amount of pixels
/// program-wide; safe to call from more than one thread.
QImage sharedImage(const QImage& image);

} // namespace platform::gdi
