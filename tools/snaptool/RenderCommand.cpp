// snaptool render FILE | --builtin [--page N] [--dpi D] [--zoom Z] -o OUT.png
// snaptool render FILE | --builtin --pages SELECTION [-j N] [--dpi D] [--zoom Z] -o PATTERN
// snaptool render FILE|FOLDER... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] [--update]
//                 [--page N | --pages SELECTION] [--dpi D] [--zoom Z] -o PATTERN
// Renders pages as the preview's bitmap shows them with the previewer's settings: white
// paper in a one-pixel black frame, no shadow, no rulers, at D pixels per inch and Z percent.
// With --pages every selected page goes into a file of its own, named by PATTERN with the page
// number in place of its %d, rendered by N workers at once. Of many inputs each has files of
// its own, named with its base name in place of the pattern's %n, on N workers across inputs.
#include "platform/core/Errors.h"
#include "snapshot/PageSelection.h"
#include "tools/snaptool/Batch.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/InputList.h"
#include "tools/snaptool/OutputPattern.h"
#include "tools/snaptool/PagePattern.h"
#include "tools/snaptool/PageRender.h"
#include "tools/snaptool/PageWorkers.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <variant>

namespace snaptool {

namespace {

constexpr const char* kRenderUsage =
    "snaptool render FILE|--builtin [--page N] [--dpi D] [--zoom Z] -o OUT.png\n"
    "       snaptool render FILE|--builtin --pages SELECTION [-j N] [--dpi D] [--zoom Z] "
    "-o PATTERN\n"
    "       snaptool render FILE|FOLDER... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] "
    "[--update] [--page N | --pages SELECTION] [--dpi D] [--zoom Z] -o PATTERN\n"
    "  PATTERN names each page's file with one %d for the page number (page-%03d.png), and\n"
    "  each input's with %n for its base name (png/%n-%03d.png)";

struct RenderOptions {
    RenderSettings settings;
    InputOptions inputs;
    std::string output;
    std::optional<int> page;
    std::optional<std::string> pages;
    bool update = false;
    bool batch = false;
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
        if (a == "--update") {
            o.update = true;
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
        } else {
            if (const std::optional<int> status =
                    takeInputArgument(args, i, o.inputs, kRenderUsage)) {
                return *status;
            }
            continue;
        }
        if (!number) {
            return usageError("invalid value for " + a + ": " + args[i], kRenderUsage);
        }
    }
    if ((o.inputs.sources.empty() && !o.inputs.filesFrom) || o.output.empty()) {
        return usageError("render takes snapshot files or --builtin and -o OUT.png", kRenderUsage);
    }
    o.batch = o.inputs.isBatch();
    if (o.page && o.pages) {
        return usageError("--page and --pages exclude each other", kRenderUsage);
    }
    if (o.inputs.workers > 0 && !o.pages && !o.batch) {
        return usageError("-j goes with --pages or many inputs", kRenderUsage);
    }
    const bool builtin = std::find(o.inputs.sources.begin(), o.inputs.sources.end(), "--builtin") !=
                         o.inputs.sources.end();
    if (const auto problem =
            outputPatternProblem(o.output, o.pages.has_value(), o.batch, builtin)) {
        return usageError(*problem, kRenderUsage);
    }
    if (!o.batch) {
        o.settings.source = o.inputs.sources.front();
    }
    return o;
}

/// The selected pages of `source` in output order; nullopt when the input cannot be opened
/// (its message box is shown). Fails for a bad selection item, and when the selection holds
/// no page.
std::optional<std::vector<int>> selectedPages(const std::string& source,
                                              const std::string& selectionText) {
    const std::optional<int> pageCount = snapshotPageCount(source);
    if (!pageCount) {
        return std::nullopt;
    }
    const snapshot::TPageSelection selection(snapshot::kDefaultFirstPage,
                                             snapshot::kDefaultLastPage, selectionText);
    std::vector<int> pages = selection.PrintOrder(*pageCount);
    if (pages.empty()) {
        throw platform::EReportError("No page is selected.");
    }
    return pages;
}

std::string otherPageWritten(int asked, int written) {
    return "the snapshot has no page " + std::to_string(asked) + "; page " +
           std::to_string(written) + " was written";
}

/// One input's page (or pages, with --pages) rendered into its own files.
void renderInput(const RenderOptions& o, const std::string& input, InputOutcome& outcome) {
    RenderSettings settings = o.settings;
    settings.source = input;
    if (!o.pages) {
        const std::string file = outputFileFor(o.output, input);
        if (o.update && isNewerThan(file, input)) {
            outcome.skipped = true;
            return;
        }
        const int asked = o.page.value_or(1);
        const std::optional<int> written = renderPage(settings, asked, file);
        if (!written) {
            outcome.failed = true;
            return;
        }
        outcome.pages = 1;
        if (*written != asked) {
            outcome.notes = otherPageWritten(asked, *written) + "\n";
        }
        return;
    }
    const std::optional<std::vector<int>> pages = selectedPages(input, *o.pages);
    if (!pages) {
        outcome.failed = true;
        return;
    }
    // Each page is a part of its own, for whichever worker is free.
    const PagePattern names = OutputPattern::parse(o.output, true)->pagesFor(input);
    for (const int page : *pages) {
        std::string file = names.fileFor(page);
        if (o.update && isNewerThan(file, input)) {
            continue;
        }
        outcome.parts.push_back([settings, page, file = std::move(file)](InputOutcome& part) {
            part.failed = !renderPage(settings, page, file);
            part.pages = part.failed ? 0 : 1;
        });
    }
    outcome.skipped = outcome.parts.empty();
}

int renderOne(const RenderOptions& o) {
    if (o.pages) {
        const std::optional<std::vector<int>> pages = selectedPages(o.settings.source, *o.pages);
        if (!pages) {
            return kExitFailure;
        }
        std::vector<int> missing;
        const PagePattern names = OutputPattern::parse(o.output, true)->pagesFor(o.settings.source);
        for (const int page : *pages) {
            if (!o.update || !isNewerThan(names.fileFor(page), o.settings.source)) {
                missing.push_back(page);
            }
        }
        return renderPages(o.settings, missing, names, o.inputs.workerCount());
    }
    const std::string file = outputFileFor(o.output, o.settings.source);
    if (o.update && isNewerThan(file, o.settings.source)) {
        return 0;
    }
    const int asked = o.page.value_or(1);
    const std::optional<int> written = renderPage(o.settings, asked, file);
    if (!written) {
        return kExitFailure;
    }
    // The walk along the page links ends on the last page, as in the preview; the file then
    // holds another page than the one asked for, which a script must see.
    if (*written != asked) {
        std::fprintf(stderr, "snaptool: %s\n", otherPageWritten(asked, *written).c_str());
    }
    return 0;
}

int render(const RenderOptions& o) {
    return runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        if (!o.batch) {
            return renderOne(o);
        }
        const std::vector<std::string> inputs = listInputs(o.inputs);
        if (const auto clash = sameNamedInputs(inputs)) {
            return usageError(*clash, kRenderUsage);
        }
        const InputWork work = [&o](const std::string& input, InputOutcome& outcome) {
            renderInput(o, input, outcome);
        };
        return runBatch(shardOf(inputs, o.inputs), {o.inputs.workerCount(), false}, work).failed > 0
                   ? kExitFailure
                   : 0;
    });
}

} // namespace

int runRenderCommand(const Arguments& args) {
    return runParsed(parse(args), render);
}

} // namespace snaptool
