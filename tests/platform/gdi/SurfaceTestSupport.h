// Helpers for pixel tests of the Qt surfaces: a QGuiApplication for the whole test program and
// pictures of image areas as text, so that a failing shape shows itself in the message.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QImage>

#include <map>
#include <ostream>
#include <string>

namespace testing_support {

/// Rows of the area joined by '\n'; each pixel becomes the character its colour is mapped to
/// in `legend`, '?' for any other colour.
std::string pixelText(const QImage& image, const QRect& area,
                      const std::map<platform::gdi::Color, char>& legend);

/// Bounding box of the pixels that differ from `background` (right and bottom exclusive);
/// all zero when there are none.
platform::gdi::Rect inkBounds(const QImage& image, platform::gdi::Color background);

platform::gdi::Color pixelColor(const QImage& image, int x, int y);

/// A request for Arial of `height` (negative: character height in pixels).
platform::gdi::LogFont arial(int height, int escapement = 0);

} // namespace testing_support

namespace platform::gdi {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
} // namespace platform::gdi
