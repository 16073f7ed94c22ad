// snaptool pdf FILE|--builtin -o OUT.pdf [--pages SELECTION]
// Plays the snapshot as the printer gets it (records meant for printers included, zoom 100, no
// unprintable edges) onto a PDF at 1200 dpi: one PDF page per selected page, each of the page's
// own size, shapes as vectors and texts as real text; the snapshot's title is the document's.
#include "platform/core/Errors.h"
#include "preview/PdfExport.h"
#include "previewer/DefaultPrintout.h"
#include "snapshot/PageSelection.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/Replay.h"
#include "tools/snaptool/SnapshotSource.h"

#include <QGuiApplication>

#include <memory>
#include <variant>

namespace snaptool {

namespace {

constexpr const char* kPdfUsage = "snaptool pdf FILE|--builtin -o OUT.pdf [--pages SELECTION]";

struct PdfOptions {
    std::string source;
    std::string output;
    std::string pages;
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
        preview::TPdfPlayback player;
        const auto builtin = attachSource(player, o.source);
        if (o.source == "--builtin" && !builtin) {
            throw platform::EReportError(std::string(previewer::kMsgResourceMissing));
        }
        const snapshot::TPageSelection selection(snapshot::kDefaultFirstPage,
                                                 snapshot::kDefaultLastPage, o.pages);
        if (preview::WritePdf(player, o.output, selection, "snaptool") !=
            preview::TPdfResult::prWritten) {
            return kExitFailure;
        }
        return 0;
    });
}

} // namespace snaptool
