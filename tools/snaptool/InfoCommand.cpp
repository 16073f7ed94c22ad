// snaptool info FILE | --builtin
// snaptool info FILE|FOLDER... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N]
// Prints the header of a snapshot and the page records found by walking the page links, as one
// JSON object; of many inputs one object a line, each with the input's name as "file". The header
// is read by the playback engine itself, so that its texts (title, output file name) come out with
// the tokens expanded exactly as a preview or print run has them.
#include "platform/core/TextCodec.h"
#include "preview/InputFailure.h"
#include "tools/snaptool/Batch.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/InputList.h"
#include "tools/snaptool/Json.h"
#include "tools/snaptool/Replay.h"

#include <cstdio>
#include <memory>

namespace snaptool {

namespace {

constexpr const char* kInfoUsage =
    "snaptool info FILE | snaptool info --builtin\n"
    "       snaptool info FILE|FOLDER... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N]";

struct PageInfo {
    snapshot::TPagePosition position;
    float width = 0;
    float height = 0;
};

/// Walks from page 1 to the page count, or to the end of the chain when it is shorter.
std::vector<PageInfo> walkPages(snapshot::TFilePrinter& input) {
    std::vector<PageInfo> pages;
    const std::uint16_t count = input.PageCount();
    for (std::uint32_t n = 1; n <= count; ++n) {
        input.GotoPage(static_cast<std::uint16_t>(n));
        const snapshot::TPagePosition& position = input.PagePosition();
        if (!pages.empty() && position.current == pages.back().position.current) {
            break; // the links end before the count does
        }
        pages.push_back({position, static_cast<float>(position.pageWidth),
                         static_cast<float>(position.pageHeight)});
    }
    return pages;
}

std::string describe(const snapshot::TSnapshotHeader& header, const std::vector<PageInfo>& pages,
                     const std::string* file) {
    JsonWriter json;
    json.beginObject();
    if (file != nullptr) {
        json.key("file").fileName(*file);
    }
    json.key("version").value(header.version);
    json.key("title").value(platform::ansiToUtf8(header.Title));
    json.key("pageCount").value(static_cast<int>(static_cast<std::uint16_t>(header.pageCount)));
    json.key("firstPage").value(header.firstPage);
    json.key("lastPage").value(header.lastPage);
    json.key("pageWidth").value(static_cast<float>(header.pageWidth));
    json.key("pageHeight").value(static_cast<float>(header.pageHeight));
    json.key("unprintable").beginArray();
    for (const double edge : {header.unprintableLeft, header.unprintableRight,
                              header.unprintableTop, header.unprintableBottom}) {
        json.value(static_cast<float>(edge));
    }
    json.endArray();
    json.key("orientation").value(header.orientation);
    json.key("bin").value(header.printer.bin);
    json.key("collate").value(header.printer.collate);
    json.key("duplex").value(header.printer.duplex);
    json.key("copies").value(header.printer.copies);
    json.key("paperSize").value(header.printer.paperSize);
    json.key("paperWidth").value(header.printer.paperWidth);
    json.key("paperLength").value(header.printer.paperLength);
    json.key("outputFile").value(platform::ansiToUtf8(header.printer.outputFile));
    json.key("pages").beginArray();
    for (const PageInfo& page : pages) {
        json.beginObject();
        json.key("number").value(page.position.pageNumber);
        json.key("offset").value(page.position.current);
        json.key("prev").value(page.position.previous);
        json.key("next").value(page.position.next);
        json.key("width").value(page.width);
        json.key("height").value(page.height);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.text();
}

/// The input's JSON line, named by `file` when it is given; nullopt when the input cannot be
/// opened (its message box is shown).
std::optional<std::string> infoLine(const std::string& source, const std::string* file) {
    // Nothing is drawn: the engine's run only reads the header and walks the page links.
    PreviewReplay replay(source);
    snapshot::TFilePrinter& input = replay.player;
    if (!preview::BeginRunShowingInputError(input)) {
        return std::nullopt;
    }
    const snapshot::TSnapshotHeader header = input.SnapshotHeader();
    const std::vector<PageInfo> pages = walkPages(input);
    input.EndRun();
    return describe(header, pages, file) + "\n";
}

} // namespace

int runInfoCommand(const Arguments& args) {
    InputOptions inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const std::optional<int> status = takeInputArgument(args, i, inputs, kInfoUsage)) {
            return *status;
        }
    }
    if (inputs.sources.empty() && !inputs.filesFrom) {
        return usageError("info takes snapshot files, folders or --builtin", kInfoUsage);
    }
    return runReportingFailures([&] {
        if (!inputs.isBatch()) {
            const std::optional<std::string> line = infoLine(inputs.sources.front(), nullptr);
            if (!line) {
                return kExitFailure; // the input-stream message is already on stderr
            }
            std::fputs(line->c_str(), stdout);
            return 0;
        }
        const InputWork work = [](const std::string& input, InputOutcome& outcome) {
            const std::optional<std::string> line = infoLine(input, &input);
            outcome.failed = !line;
            outcome.out = line.value_or("");
        };
        const std::vector<std::string> list = shardOf(listInputs(inputs), inputs);
        return runBatch(list, {inputs.workerCount(), true}, work).failed > 0 ? kExitFailure : 0;
    });
}

} // namespace snaptool
