// Lossless PNG files of page and picture images, written faster and smaller than the toolkit's
// general-purpose writer: an image of at most 256 colours (a report page almost always is one)
// becomes an 8-bit palette image, any other one 8-bit RGB (or RGBA when it has transparent
// pixels). Every pixel decodes to exactly the colour (and alpha) it has in the image.
#pragma once

#include <QImage>

class QIODevice;

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// The PNG file image of `image`; empty for a null image. The resolution travels in a pHYs
/// chunk as the image's dots per metre.
std::vector<std::uint8_t> encodePng(const QImage& image);

/// Writes `image` as a PNG file to `path`; false when the file cannot be written (a file that
/// could not be completed is removed).
bool writePng(const QImage& image, const std::string& path);

/// Writes `image` as a PNG file onto `device`, which is open for writing; false when the
/// image is null or the device fails.
bool writePng(const QImage& image, QIODevice& device);

} // namespace platform
