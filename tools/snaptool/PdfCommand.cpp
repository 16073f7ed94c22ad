// snaptool pdf FILE|--builtin -o OUT.pdf [--pages SELECTION] [-j N]
// snaptool pdf FILE|FOLDER... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] [--update]
//              -o PATTERN [--pages SELECTION]
// Plays the snapshot as the printer gets it (records meant for printers included, zoom 100, no
// unprintable edges) onto a PDF at 1200 dpi: one PDF page per selected page, each of the page's
// own size, shapes as vectors and texts as real text; the snapshot's title is the document's.
// Documents with work enough are written in parts on several workers at once, joined at the
// end. Of many inputs each goes into a PDF of its own, named with its base name for the
// pattern's %n.
#include "snapshot/PageSelection.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/InputList.h"
#include "tools/snaptool/OutputPattern.h"
#include "tools/snaptool/PdfBatch.h"
#include "tools/snaptool/PdfParts.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <optional>
#include <variant>

namespace snaptool {

namespace {

constexpr const char* kPdfUsage =
    "snaptool pdf FILE|--builtin -o OUT.pdf [--pages SELECTION] [-j N]\n"
    "       snaptool pdf FILE|FOLDER... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] "
    "[--update] -o PATTERN [--pages SELECTION]\n"
    "  PATTERN names each input's PDF with %n for its base name (out/%n.pdf)";

std::variant<PdfBatch, int> parse(const Arguments& args) {
    PdfBatch b;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-o" && hasValue) {
            b.output = args[++i];
        } else if (a == "--pages" && hasValue) {
            b.pages = args[++i];
        } else if (a == "--update") {
            b.update = true;
        } else if (const std::optional<int> status =
                       takeInputArgument(args, i, b.inputs, kPdfUsage)) {
            return *status;
        }
    }
    if ((b.inputs.sources.empty() && !b.inputs.filesFrom) || b.output.empty()) {
        return usageError("pdf takes snapshot files or --builtin and -o OUT.pdf", kPdfUsage);
    }
    const bool builtin = std::find(b.inputs.sources.begin(), b.inputs.sources.end(), "--builtin") !=
                         b.inputs.sources.end();
    if (const auto problem = outputPatternProblem(b.output, false, b.inputs.isBatch(), builtin)) {
        return usageError(*problem, kPdfUsage);
    }
    return b;
}

int pdf(const PdfBatch& b) {
    return runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        if (b.inputs.isBatch()) {
            return writePdfs(b);
        }
        const std::string& source = b.inputs.sources.front();
        const std::string output = outputFileFor(b.output, source);
        if (b.update && isNewerThan(output, source)) {
            return 0;
        }
        const PdfJob job{source, output,
                         snapshot::TPageSelection(snapshot::kDefaultFirstPage,
                                                  snapshot::kDefaultLastPage, b.pages),
                         "snaptool"};
        return writePdf(job,
                        b.inputs.workers > 0 ? std::optional<int>(b.inputs.workers) : std::nullopt);
    });
}

} // namespace

int runPdfCommand(const Arguments& args) {
    return runParsed(parse(args), pdf);
}

} // namespace snaptool
