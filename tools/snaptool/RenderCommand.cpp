// snaptool render FILE | --builtin [--page N] [--dpi D] [--zoom Z] -o OUT.png
// Renders one page as the preview's bitmap shows it with the previewer's settings: white
// paper in a one-pixel black frame, no shadow, no rulers, at D pixels per inch and Z percent.
#include "platform/core/Errors.h"
#include "platform/gdi/RasterSurface.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>
#include <QString>

#include <cmath>
#include <optional>
#include <variant>

namespace snaptool {

namespace {

constexpr const char* RenderUsage =
    "snaptool render FILE|--builtin [--page N] [--dpi D] [--zoom Z] -o OUT.png";

// A page bitmap beyond this many pixels a side is refused rather than allocated.
constexpr double maxBitmapSide = 30000;

struct RenderOptions {
    std::string source;
    std::string output;
    int page = 1;
    int dpi = 96;
    int zoom = 100;
};

/// The options, or the exit status of a usage error.
std::variant<RenderOptions, int> parse(const Arguments& args) {
    RenderOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        std::optional<int> number;
        if (a == "-o" && hasValue) {
            o.output = args[++i];
        } else if (a == "--page" && hasValue) {
            number = parseNumber(args[++i], 1, 65535);
            o.page = number.value_or(0);
        } else if (a == "--dpi" && hasValue) {
            number = parseNumber(args[++i], 1, 2400);
            o.dpi = number.value_or(0);
        } else if (a == "--zoom" && hasValue) {
            number = parseNumber(args[++i], 1, 1000);
            o.zoom = number.value_or(0);
        } else if (o.source.empty() && (a == "--builtin" || !a.starts_with("-"))) {
            o.source = a;
            continue;
        } else {
            return usageError("unexpected argument: " + a, RenderUsage);
        }
        if (a != "-o" && !number) {
            return usageError("invalid value for " + a + ": " + args[i], RenderUsage);
        }
    }
    if (o.source.empty() || o.output.empty()) {
        return usageError("render takes one snapshot file or --builtin and -o OUT.png",
                          RenderUsage);
    }
    return o;
}

} // namespace

int runRenderCommand(const Arguments& args) {
    const auto parsed = parse(args);
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    const RenderOptions& o = std::get<RenderOptions>(parsed);
    return runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        PreviewReplay replay(o.source);
        if (!replay.begin(o.dpi, o.zoom)) {
            return ExitFailure;
        }
        snapshot::TPagePlayer& player = replay.player;
        // The page record gives the page's size.
        player.GotoPage(static_cast<std::uint16_t>(o.page));
        const double width =
            std::nearbyint(o.dpi * player.SnapshotHeader().pageWidth * o.zoom / 100);
        const double height =
            std::nearbyint(o.dpi * player.SnapshotHeader().pageHeight * o.zoom / 100);
        if (!(width >= 1 && height >= 1 && width <= maxBitmapSide && height <= maxBitmapSide)) {
            throw platform::EReportError("The page has no size that can be rendered.");
        }
        platform::gdi::RasterSurface bitmap(static_cast<int>(width), static_cast<int>(height),
                                            o.dpi, o.dpi);
        bitmap.setPen({platform::gdi::psSolid, platform::gdi::pmCopy, 1, platform::gdi::clBlack});
        bitmap.setBrush({platform::gdi::bsSolid, platform::gdi::clWhite, nullptr});
        bitmap.rectangle({0, 0, static_cast<int>(width), static_cast<int>(height)});
        replay.device.BindCanvas(&bitmap);
        player.PlayPage(static_cast<std::uint16_t>(o.page));
        player.EndRun();
        replay.device.BindCanvas(nullptr);
        if (!bitmap.image().save(QString::fromStdString(o.output), "PNG")) {
            throw platform::EFOpenError("Cannot create file \"" + o.output + "\".");
        }
        return 0;
    });
}

} // namespace snaptool
