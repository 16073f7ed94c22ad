#include "platform/pictures/PngWriter.h"

#include "platform/pictures/ImageDataStream.h"

#include <QIODevice>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <png.h>

namespace platform {

namespace {

// Settings chosen by measurement on dense report pages: palette rows compress best unfiltered
// at a low zlib level (smaller and several times faster than the toolkit's adaptive filters
// at the default level); true-colour rows need the "up" filter to stay small.
constexpr int kPaletteLevel = 3;
constexpr int kTrueColourLevel = 2;
constexpr std::size_t kIdatBufferSize = 256 * 1024;

/// The distinct colours of an image, up to 256, in the order they are first met.
class Palette {
public:
    /// Index of `argb`, adding it when new; nullopt when the palette is full.
    std::optional<std::uint8_t> indexOf(std::uint32_t argb) {
        std::size_t slot = hash(argb);
        while (used_[slot]) {
            if (keys_[slot] == argb) {
                return values_[slot];
            }
            slot = (slot + 1) % kTableSize;
        }
        if (colours_.size() == 256) {
            return std::nullopt;
        }
        used_[slot] = true;
        keys_[slot] = argb;
        values_[slot] = static_cast<std::uint8_t>(colours_.size());
        colours_.push_back(argb);
        return values_[slot];
    }
    /// The index of a colour known to be in the palette.
    std::uint8_t known(std::uint32_t argb) const {
        std::size_t slot = hash(argb);
        while (keys_[slot] != argb || !used_[slot]) {
            slot = (slot + 1) % kTableSize;
        }
        return values_[slot];
    }
    const std::vector<std::uint32_t>& colours() const { return colours_; }

private:
    static constexpr std::size_t kTableSize = 1024;
    static std::size_t hash(std::uint32_t v) { return (v * 2654435761u) >> 22; }

    std::array<std::uint32_t, kTableSize> keys_{};
    std::array<std::uint8_t, kTableSize> values_{};
    std::array<bool, kTableSize> used_{};
    std::vector<std::uint32_t> colours_;
};

/// Which rows hold the same pixels as the row above them, as the margins and the space between
/// lines of text do: found once, for the palette and for the writing.
std::vector<bool> rowsRepeatingTheOneAbove(const QImage& image) {
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    std::vector<bool> repeats(static_cast<std::size_t>(image.height()), false);
    for (int y = 1; y < image.height(); ++y) {
        repeats[static_cast<std::size_t>(y)] =
            std::memcmp(image.constScanLine(y), image.constScanLine(y - 1), rowBytes) == 0;
    }
    return repeats;
}

/// The palette of an image of 32-bit pixels, or nullopt beyond 256 colours. Each run of one
/// colour is looked up once, and a row like the one above it not at all. The image's sizes are read
/// once: they are calls into the toolkit, which the compiler cannot hoist out of the pixel loop.
std::optional<Palette> paletteOf(const QImage& image, std::uint32_t alphaMask,
                                 const std::vector<bool>& repeats) {
    Palette palette;
    const auto width = static_cast<std::size_t>(image.width());
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        if (repeats[static_cast<std::size_t>(y)]) {
            continue;
        }
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::uint32_t last = ~(row[0] | alphaMask);
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = row[x] | alphaMask;
            if (pixel != last) {
                if (!palette.indexOf(pixel)) {
                    return std::nullopt;
                }
                last = pixel;
            }
        }
    }
    return palette;
}

bool hasTransparentPixels(const QImage& image) {
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                return true;
            }
        }
    }
    return false;
}

/// The image as 32-bit pixels with straight (not premultiplied) alpha, or opaque RGB32.
QImage normalised(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
    }
}

using Sink = std::function<bool(const std::uint8_t*, std::size_t)>;

struct WriteState {
    Sink sink;
    bool failed = false;
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (!state->failed && !state->sink(data, length)) {
        state->failed = true;
    }
}

void flushData(png_structp) {}

[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

/// What one encoding needs, made before libpng runs: an error inside libpng jumps back past the
/// code that writes, so that code owns nothing.
struct Job {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const QImage* image = nullptr;
    const Palette* palette = nullptr;
    bool alpha = false;
    std::uint32_t alphaMask = 0;
    /// The row as the file stores it, after its filter type byte.
    std::uint8_t* filtered = nullptr;
    /// A full-colour row's samples, and those of the row above it, which the "up" filter takes
    /// away (zeros above the first row).
    std::uint8_t* samples = nullptr;
    std::uint8_t* samplesAbove = nullptr;
    png_color* colours = nullptr;
    png_byte* opacities = nullptr;
    int colourCount = 0;
    const std::vector<bool>* repeats = nullptr;
    ImageDataStream* data = nullptr;
    const WriteState* state = nullptr;
};

void writeHeader(const Job& job) {
    png_structp png = job.png;
    png_infop info = job.info;
    const QImage& image = *job.image;
    const auto width = static_cast<png_uint_32>(image.width());
    const auto height = static_cast<png_uint_32>(image.height());
    if (job.palette != nullptr) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_set_PLTE(png, info, job.colours, job.colourCount);
        if (job.alpha) {
            png_set_tRNS(png, info, job.opacities, job.colourCount, nullptr);
        }
    } else {
        png_set_IHDR(png, info, width, height, 8,
                     job.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    }
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(image.dotsPerMeterX()),
                     static_cast<png_uint_32>(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
}

/// Puts row `y` into `job.filtered` as the file stores it: palette indices unfiltered, full
/// colour samples "up" filtered.
void filterRow(const Job& job, int y) {
    const auto width = static_cast<std::size_t>(job.image->width());
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(job.image->constScanLine(y));
    if (job.palette != nullptr) {
        job.filtered[0] = PNG_FILTER_VALUE_NONE;
        std::uint8_t* out = job.filtered + 1;
        std::uint32_t last = ~(pixels[0] | job.alphaMask);
        std::uint8_t index = 0;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[x] | job.alphaMask;
            if (pixel != last) {
                index = job.palette->known(pixel);
                last = pixel;
            }
            out[x] = index;
        }
        return;
    }
    std::uint8_t* out = job.samples;
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = pixels[x];
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        if (job.alpha) {
            *out++ = static_cast<std::uint8_t>(pixel >> 24);
        }
    }
    const auto count = static_cast<std::size_t>(out - job.samples);
    job.filtered[0] = PNG_FILTER_VALUE_UP;
    for (std::size_t i = 0; i < count; ++i) {
        job.filtered[i + 1] = static_cast<std::uint8_t>(job.samples[i] - job.samplesAbove[i]);
    }
    std::memcpy(job.samplesAbove, job.samples, count);
}

void writeImage(const Job& job) {
    writeHeader(job);
    const QImage& image = *job.image;
    int repeats = 0;
    for (int y = 0; y < image.height() && !job.data->failed(); ++y) {
        if ((*job.repeats)[static_cast<std::size_t>(y)]) {
            ++repeats;
            continue;
        }
        job.data->addRepeatedRows(repeats);
        repeats = 0;
        filterRow(job, y);
        job.data->addRow(job.filtered);
    }
    job.data->addRepeatedRows(repeats);
    if (job.data->finish() && !job.state->failed) {
        png_write_chunk(job.png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    }
}

/// Runs writeImage; false when libpng gave up.
bool guardedWrite(const Job& job) {
    if (setjmp(png_jmpbuf(job.png))) {
        return false;
    }
    writeImage(job);
    return true;
}

/// Encodes onto `sink`; false when libpng or the sink failed.
bool encode(const QImage& source, const Sink& sink) {
    const QImage image = normalised(source);
    const bool alpha = image.format() == QImage::Format_ARGB32 && hasTransparentPixels(image);
    const std::uint32_t alphaMask = alpha ? 0u : 0xFF000000u;
    const std::vector<bool> repeats = rowsRepeatingTheOneAbove(image);
    const std::optional<Palette> palette = paletteOf(image, alphaMask, repeats);
    const std::size_t sampleBytes = static_cast<std::size_t>(image.width()) * (palette ? 1
                                                                               : alpha ? 4
                                                                                       : 3);
    std::vector<std::uint8_t> filtered(sampleBytes + 1);
    std::vector<std::uint8_t> samples(palette ? 0 : sampleBytes);
    std::vector<std::uint8_t> samplesAbove(palette ? 0 : sampleBytes, 0);
    std::vector<png_color> colours;
    std::vector<png_byte> opacities;
    if (palette) {
        for (const std::uint32_t c : palette->colours()) {
            colours.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                               static_cast<png_byte>(c)});
            opacities.push_back(static_cast<png_byte>(c >> 24));
        }
    }
    WriteState state{sink};
    Job job;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (job.png == nullptr) {
        return false;
    }
    ImageDataStream data(palette ? kPaletteLevel : kTrueColourLevel, sampleBytes, kIdatBufferSize,
                         [&job, &state](const std::uint8_t* piece, std::size_t size) {
                             png_write_chunk(job.png, reinterpret_cast<png_const_bytep>("IDAT"),
                                             piece, size);
                             return !state.failed;
                         });
    job.info = png_create_info_struct(job.png);
    bool ok = false;
    if (job.info != nullptr) {
        png_set_write_fn(job.png, &state, writeData, flushData);
        job.image = &image;
        job.palette = palette ? &*palette : nullptr;
        job.alpha = alpha;
        job.alphaMask = alphaMask;
        job.filtered = filtered.data();
        job.samples = samples.data();
        job.samplesAbove = samplesAbove.data();
        job.colours = colours.data();
        job.opacities = opacities.data();
        job.colourCount = static_cast<int>(colours.size());
        job.repeats = &repeats;
        job.data = &data;
        job.state = &state;
        ok = guardedWrite(job);
    }
    png_destroy_write_struct(&job.png, &job.info);
    return ok && !data.failed() && !state.failed;
}

} // namespace

std::vector<std::uint8_t> encodePng(const QImage& image) {
    std::vector<std::uint8_t> bytes;
    if (image.isNull()) {
        return bytes;
    }
    const bool ok = encode(image, [&](const std::uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    });
    if (!ok) {
        bytes.clear();
    }
    return bytes;
}

bool writePng(const QImage& image, const std::string& path) {
    if (image.isNull()) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = encode(image, [file](const std::uint8_t* data, std::size_t size) {
        return std::fwrite(data, 1, size, file) == size;
    });
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
    }
    return ok;
}

bool writePng(const QImage& image, QIODevice& device) {
    if (image.isNull()) {
        return false;
    }
    return encode(image, [&device](const std::uint8_t* data, std::size_t size) {
        return device.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    });
}

} // namespace platform
