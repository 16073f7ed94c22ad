// snaptool picture FILE -o OUT.png [--width W] [--height H] [--background #RRGGBB]
// Renders a BMP, ICO, EMF or WMF file alone to PNG: at the size given, at the other side's
// aspect when only one side is given, else at the picture's natural size bounded to
// kMaxNaturalSide pixels on the longer side.
#include "platform/core/Errors.h"
#include "platform/core/Stream.h"
#include "platform/files/WholeFile.h"
#include "platform/gdi/BitmapLimits.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/Graphic.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace snaptool {

namespace {

constexpr const char* kUsage =
    "snaptool picture FILE -o OUT.png [--width W] [--height H] [--background #RRGGBB]\n"
    "  without --width and --height the picture keeps its natural size, reduced to at most\n"
    "  4096 pixels on its longer side";

// A metafile's frame may be metres wide: its natural size would be a bitmap of gigabytes that
// takes seconds to fill. Bounded, it keeps its aspect.
constexpr int kMaxNaturalSide = 4096;

struct Options {
    std::string input;
    std::string output;
    std::optional<int> width;
    std::optional<int> height;
    platform::gdi::Color background = platform::gdi::clWhite;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

int parseSize(const std::string& text, const char* what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 20000) {
        throw UsageError(std::string("invalid ") + what + ": " + text +
                         " (a whole number from 1 to 20000)");
    }
    return value;
}

platform::gdi::Color parseColour(const std::string& text) {
    unsigned value = 0;
    const bool ok =
        text.size() == 7 && text[0] == '#' &&
        std::from_chars(text.data() + 1, text.data() + 7, value, 16).ptr == text.data() + 7;
    if (!ok) {
        throw UsageError("invalid background colour: " + text + " (expected #RRGGBB)");
    }
    return platform::gdi::rgb(static_cast<std::uint8_t>(value >> 16),
                              static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value));
}

Options parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError("missing value after " + a);
            }
            return args[++i];
        };
        if (a == "-o") {
            o.output = value();
        } else if (a == "--width") {
            o.width = parseSize(value(), "width");
        } else if (a == "--height") {
            o.height = parseSize(value(), "height");
        } else if (a == "--background") {
            o.background = parseColour(value());
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError("unknown option: " + a);
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            throw UsageError("more than one input file: " + a);
        }
    }
    if (o.input.empty() || o.output.empty()) {
        throw UsageError("picture takes one picture file and -o OUT.png");
    }
    return o;
}

/// The picture class from the file's first bytes: icons and bitmaps have a signature, the
/// rest is left to the metafile reader to accept or refuse.
int kindOf(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return static_cast<int>(platform::TGraphicKind::gkBitmap);
    }
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0) {
        return static_cast<int>(platform::TGraphicKind::gkIcon);
    }
    return static_cast<int>(platform::TGraphicKind::gkMetafile);
}

/// The natural size of a picture, reduced to kMaxNaturalSide on its longer side.
std::pair<int, int> boundedNaturalSize(int width, int height) {
    const int longer = std::max(width, height);
    if (longer <= kMaxNaturalSide) {
        return {width, height};
    }
    const auto scaled = [longer](int side) {
        return std::max(1, static_cast<int>(std::lround(double(side) * kMaxNaturalSide / longer)));
    };
    return {scaled(width), scaled(height)};
}

} // namespace

int runPictureCommand(const Arguments& args) {
    Options parsed;
    try {
        parsed = parse(args);
    } catch (const UsageError& e) {
        return usageError(e.what(), kUsage);
    }
    const Options& o = parsed;
    return runReportingFailures([&] {
        platform::TMemoryStream stream;
        stream.loadFromFile(o.input);
        const std::vector<std::uint8_t>& bytes = stream.bytes();
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        const std::unique_ptr<platform::TGraphic> graphic = platform::createGraphic(kindOf(bytes));
        graphic->loadFromBytes(bytes);

        auto [width, height] = boundedNaturalSize(graphic->width(), graphic->height());
        if (o.width) {
            width = *o.width;
        }
        if (o.height) {
            height = *o.height;
        }
        if (o.width && !o.height && graphic->width() > 0) {
            height =
                static_cast<int>(std::lround(double(width) * graphic->height() / graphic->width()));
        } else if (o.height && !o.width && graphic->height() > 0) {
            width = static_cast<int>(
                std::lround(double(height) * graphic->width() / graphic->height()));
        }
        if (width < 1 || height < 1 || width > 20000 || height > 20000) {
            throw platform::EInvalidGraphic("the picture has no usable size (" +
                                            std::to_string(width) + " x " + std::to_string(height) +
                                            "); give --width and --height");
        }
        platform::gdi::checkBitmapSize(width, height);
        platform::gdi::RasterSurface surface(width, height, 96, 96, o.background);
        graphic->stretchDraw(surface, {0, 0, width, height});
        platform::writeWholeFile(
            o.output, [&](QIODevice& file) { return surface.image().save(&file, "PNG"); });
        return 0;
    });
}

} // namespace snaptool
