// snaptool text FILE | --builtin [--page N]
// Prints the texts of each page as the screen preview draws them: one line "page N", then one
// line per text record in record order, tokens expanded, font code groups removed, records the
// preview does not show left out.
#include "platform/core/Errors.h"
#include "platform/core/TextCodec.h"
#include "platform/gdi/TextSurface.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>

#include <cstdio>

namespace snaptool {

namespace {

constexpr const char* kTextUsage = "snaptool text FILE|--builtin [--page N]";

void writeLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int runTextCommand(const Arguments& args) {
    std::string source;
    std::optional<int> page;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--page" && i + 1 < args.size()) {
            page = parseNumber(args[++i], 1, 65535);
            if (!page) {
                return usageError("invalid page number: " + args[i], kTextUsage);
            }
        } else if (source.empty() && (args[i] == "--builtin" || !args[i].starts_with("-"))) {
            source = args[i];
        } else {
            return usageError("unexpected argument: " + args[i], kTextUsage);
        }
    }
    if (source.empty()) {
        return usageError("text takes one snapshot file or --builtin", kTextUsage);
    }
    return runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        // Texts are read off a surface that paints nothing: no page, however large, and no
        // drawing on it costs pixels. (Made first, it outlives the replay bound to it.)
        platform::gdi::TextSurface texts(1, 1, 96, 96);
        PreviewReplay replay(source);
        replay.device.BindCanvas(&texts);
        if (!replay.begin(96, 100)) {
            return kExitFailure;
        }
        // Each text goes out as the page draws it, so that a page that fails part way leaves
        // every text drawn before the fault on stdout ahead of the message on stderr.
        replay.player.OnTextOutput = [](std::string_view text) {
            writeLine(platform::ansiToUtf8(text));
        };
        const int first = page.value_or(1);
        const int last = page.value_or(replay.player.PageCount());
        for (int n = first; n <= last; ++n) {
            // A number past the end reaches the last page, as in the preview; the line names
            // the page whose texts follow.
            replay.player.GotoPage(static_cast<std::uint16_t>(n));
            const int reached = replay.player.PagePosition().pageNumber;
            writeLine("page " + std::to_string(reached));
            replay.player.PlayPage(static_cast<std::uint16_t>(reached));
            std::fflush(stdout);
        }
        replay.player.EndRun();
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            throw platform::Exception("Stream write error"); // a full disk, a closed pipe
        }
        return 0;
    });
}

} // namespace snaptool
