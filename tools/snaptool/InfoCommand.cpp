// snaptool info FILE | --builtin
// Prints the header of a snapshot and the page records found by walking the page links, as one
// JSON object. The header is read by the playback engine itself, so that its texts (title,
// output file name) come out with the tokens expanded exactly as a preview or print run has
// them.
#include "platform/core/TextCodec.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/Json.h"
#include "tools/snaptool/Replay.h"

#include <cstdio>
#include <memory>

namespace snaptool {

namespace {

constexpr const char* kInfoUsage = "snaptool info FILE | snaptool info --builtin";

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
        pages.push_back({position, static_cast<float>(input.SnapshotHeader().pageWidth),
                         static_cast<float>(input.SnapshotHeader().pageHeight)});
    }
    return pages;
}

std::string describe(const snapshot::TSnapshotHeader& header, const std::vector<PageInfo>& pages) {
    JsonWriter json;
    json.beginObject();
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

} // namespace

int runInfoCommand(const Arguments& args) {
    if (args.size() != 1) {
        return usageError("info takes one snapshot file or --builtin", kInfoUsage);
    }
    return runReportingFailures([&] {
        // Nothing is drawn: the engine's run only reads the header and walks the page links.
        PreviewReplay replay(args[0]);
        snapshot::TFilePrinter& input = replay.player;
        if (!input.BeginRun()) {
            return kExitFailure; // the input-stream message is already on stderr
        }
        // Page records replace the header's page size, so keep the header as it was read.
        const snapshot::TSnapshotHeader header = input.SnapshotHeader();
        const std::vector<PageInfo> pages = walkPages(input);
        input.EndRun();
        std::printf("%s\n", describe(header, pages).c_str());
        return 0;
    });
}

} // namespace snaptool
