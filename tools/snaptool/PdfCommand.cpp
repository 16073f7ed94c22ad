// snaptool pdf FILE|--builtin -o OUT.pdf [--pages SELECTION] [-j N]
// Plays the snapshot as the printer gets it (records meant for printers included, zoom 100, no
// unprintable edges) onto a PDF at 1200 dpi: one PDF page per selected page, each of the page's
// own size, shapes as vectors and texts as real text; the snapshot's title is the document's.
// Documents with work enough are written in parts on several workers at once, joined at the
// end.
#include "snapshot/PageSelection.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/PdfParts.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>

#include <memory>
#include <optional>
#include <variant>

namespace snaptool {

namespace {

constexpr const char* kPdfUsage =
    "snaptool pdf FILE|--builtin -o OUT.pdf [--pages SELECTION] [-j N]";

// As for render: more workers would only multiply the engines held at once.
constexpr int kMaxWorkers = 256;

struct PdfOptions {
    std::string source;
    std::string output;
    std::string pages;
    std::optional<int> workers;
};

std::variant<PdfOptions, int> parse(const Arguments& args) {
    PdfOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "-o" && hasValue) {
            o.output = args[++i];
        } else if (a == "--pages" && hasValue) {
            o.pages = args[++i];
        } else if (a == "-j" && hasValue) {
            o.workers = parseNumber(args[++i], 1, kMaxWorkers);
            if (!o.workers) {
                return usageError("invalid value for -j: " + args[i], kPdfUsage);
            }
        } else if (o.source.empty() && (a == "--builtin" || !a.starts_with("-"))) {
            o.source = a;
        } else {
            return usageError("unexpected argument: " + a, kPdfUsage);
        }
    }
    if (o.source.empty() || o.output.empty()) {
        return usageError("pdf takes one snapshot file or --builtin and -o OUT.pdf", kPdfUsage);
    }
    return o;
}

} // namespace

int runPdfCommand(const Arguments& args) {
    const auto parsed = parse(args);
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    const PdfOptions& o = std::get<PdfOptions>(parsed);
    return runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        const PdfJob job{o.source, o.output,
                         snapshot::TPageSelection(snapshot::kDefaultFirstPage,
                                                  snapshot::kDefaultLastPage, o.pages),
                         "snaptool"};
        return writePdf(job, o.workers);
    });
}

} // namespace snaptool
