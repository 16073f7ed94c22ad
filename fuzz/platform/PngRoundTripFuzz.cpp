// Makes an image from the bytes (a size, a form, and rows that are new or repeat the row above),
// writes it as PNG and reads it back: every pixel must come back as it was, and the image data
// must inflate whole with its checksum. The writer writes runs of repeated rows by hand between
// zlib's blocks, so a fault there would give files that decode to other pixels.
#include "fuzz/platform/FuzzSupport.h"
#include "platform/pictures/PngWriter.h"
#include "tests/support/PngImageData.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr int kMostPixels = 400'000;

/// Reads the bytes from the front, zeros once they are used up.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data)
        : data_(data) {}
    std::uint8_t next() { return at_ < data_.size() ? data_[at_++] : 0; }
    int next16() { return next() | next() << 8; }
    bool empty() const { return at_ >= data_.size(); }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

/// The colours a row takes its pixels from: few, to stay a palette image, or many.
QRgb colourOf(std::uint32_t n, bool many, bool alpha) {
    const std::uint32_t v = many ? n * 2654435761u : (n % 7) * 0x2F3A45u;
    const std::uint32_t opacity = alpha ? (n % 3 == 0 ? 0u : (v >> 24) | 1u) : 0xFFu;
    return (opacity << 24) | (v & 0xFFFFFFu);
}

QImage imageOf(Bytes& bytes) {
    const std::uint8_t form = bytes.next();
    const bool wide = (form & 1) != 0;
    const bool alpha = (form & 2) != 0;
    const bool many = (form & 4) != 0;
    int width = 1 + bytes.next16() % (wide ? 12000 : 900);
    int height = 1 + bytes.next16() % 2048;
    height = std::min(height, std::max(1, kMostPixels / width));
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t step = bytes.empty() ? 1 : bytes.next();
        // Most rows repeat the one above, as a page's do, in runs the bytes choose.
        if (y > 0 && (step & 0xC0) != 0) {
            std::memcpy(row, image.constScanLine(y - 1), static_cast<std::size_t>(width) * 4);
            continue;
        }
        const std::uint32_t seed = step | static_cast<std::uint32_t>(bytes.next()) << 8;
        const int run = 1 + (step & 0x3F);
        for (int x = 0; x < width; ++x) {
            row[x] = colourOf(seed + static_cast<std::uint32_t>(x / run), many, alpha);
        }
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::ensureGuiApplication();
    Bytes bytes({data, size});
    const QImage image = imageOf(bytes);
    if (image.isNull()) {
        return 0;
    }
    const std::vector<std::uint8_t> png = platform::encodePng(image);
    QImage decoded;
    if (png.empty() || !decoded.loadFromData(png.data(), static_cast<int>(png.size()), "PNG") ||
        decoded.size() != image.size()) {
        std::abort();
    }
    const QImage want = image.convertToFormat(QImage::Format_ARGB32);
    const QImage got = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < want.height(); ++y) {
        if (std::memcmp(want.constScanLine(y), got.constScanLine(y),
                        static_cast<std::size_t>(want.width()) * 4) != 0) {
            std::abort();
        }
    }
    // The colour type says how many bytes a pixel takes in the image data.
    const int type = png[25];
    const std::size_t sampleBytes = type == 3 ? 1 : type == 6 ? 4 : 3;
    const std::size_t expected = (sampleBytes * static_cast<std::size_t>(image.width()) + 1) *
                                 static_cast<std::size_t>(image.height());
    if (testing_support::inflatedPngImageData(png, expected).size() != expected) {
        std::abort();
    }
    return 0;
}
