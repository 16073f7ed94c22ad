// snaptool render FILE | --builtin [--page N] [--dpi D] [--zoom Z] -o OUT.png
// snaptool render FILE | --builtin --pages SELECTION [-j N] [--dpi D] [--zoom Z] -o PATTERN
// Renders pages as the preview's bitmap shows them with the previewer's settings: white
// paper in a one-pixel black frame, no shadow, no rulers, at D pixels per inch and Z percent.
// With --pages every selected page goes into a file of its own, named by PATTERN with the page
// number in place of its %d, rendered by N workers at once.
#include "platform/core/Errors.h"
#include "snapshot/PageSelection.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/PagePattern.h"
#include "tools/snaptool/PageRender.h"
#include "tools/snaptool/PageWorkers.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>

#include <cstdio>
#include <optional>
#include <variant>

namespace snaptool {

namespace {

constexpr const char* kRenderUsage =
    "snaptool render FILE|--builtin [--page N] [--dpi D] [--zoom Z] -o OUT.png\n"
    "       snaptool render FILE|--builtin --pages SELECTION [-j N] [--dpi D] [--zoom Z] "
    "-o PATTERN\n"
    "  PATTERN names each page's file with one %d for the page number (page-%03d.png)";

// More workers than this would only multiply the page bitmaps held at once.
constexpr int kMaxWorkers = 256;

struct RenderOptions {
    RenderSettings settings;
    std::string output;
    std::optional<int> page;
    std::optional<std::string> pages;
    std::optional<int> workers;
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
            continue;
        }
        if (a == "--pages" && hasValue) {
            o.pages = args[++i];
            continue;
        }
        if (a == "--page" && hasValue) {
            o.page = number = parseNumber(args[++i], 1, 65535);
        } else if (a == "--dpi" && hasValue) {
            number = parseNumber(args[++i], 1, 2400);
            o.settings.dpi = number.value_or(0);
        } else if (a == "--zoom" && hasValue) {
            number = parseNumber(args[++i], 1, 1000);
            o.settings.zoom = number.value_or(0);
        } else if (a == "-j" && hasValue) {
            o.workers = number = parseNumber(args[++i], 1, kMaxWorkers);
        } else if (o.settings.source.empty() && (a == "--builtin" || !a.starts_with("-"))) {
            o.settings.source = a;
            continue;
        } else {
            return usageError("unexpected argument: " + a, kRenderUsage);
        }
        if (!number) {
            return usageError("invalid value for " + a + ": " + args[i], kRenderUsage);
        }
    }
    if (o.settings.source.empty() || o.output.empty()) {
        return usageError("render takes one snapshot file or --builtin and -o OUT.png",
                          kRenderUsage);
    }
    if (o.page && o.pages) {
        return usageError("--page and --pages exclude each other", kRenderUsage);
    }
    if (o.workers && !o.pages) {
        return usageError("-j goes with --pages", kRenderUsage);
    }
    if (o.pages && !PagePattern::parse(o.output)) {
        return usageError("the output pattern must hold one %d for the page number, and a "
                          "percent sign elsewhere only as %%: " +
                              o.output,
                          kRenderUsage);
    }
    return o;
}

/// The selected pages in output order; empty when the input cannot be opened (its message is
/// on stderr). Fails for a bad selection item, and when the selection holds no page.
std::optional<std::vector<int>> selectedPages(const RenderOptions& o) {
    const std::optional<int> pageCount = snapshotPageCount(o.settings.source);
    if (!pageCount) {
        return std::nullopt;
    }
    const snapshot::TPageSelection selection(snapshot::kDefaultFirstPage,
                                             snapshot::kDefaultLastPage, *o.pages);
    std::vector<int> pages = selection.PrintOrder(*pageCount);
    if (pages.empty()) {
        throw platform::EReportError("No page is selected.");
    }
    return pages;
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
        if (!o.pages) {
            const int asked = o.page.value_or(1);
            const std::optional<int> written = renderPage(o.settings, asked, o.output);
            if (!written) {
                return kExitFailure;
            }
            // The walk along the page links ends on the last page, as in the preview; the
            // file then holds another page than the one asked for, which a script must see.
            if (*written != asked) {
                std::fprintf(stderr, "snaptool: the snapshot has no page %d; page %d was written\n",
                             asked, *written);
            }
            return 0;
        }
        const std::optional<std::vector<int>> pages = selectedPages(o);
        if (!pages) {
            return kExitFailure;
        }
        return renderPages(o.settings, *pages, *PagePattern::parse(o.output),
                           o.workers.value_or(defaultWorkerCount()));
    });
}

} // namespace snaptool
