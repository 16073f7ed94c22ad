// snaptool text FILE | --builtin [--page N]
// Prints the texts of each page as the screen preview draws them: one line "page N", then one
// line per text record in record order, tokens expanded, font code groups removed, records the
// preview does not show left out.
#include "platform/core/TextCodec.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>

#include <cstdio>

namespace snaptool {

namespace {

constexpr const char* TextUsage = "snaptool text FILE|--builtin [--page N]";

} // namespace

int runTextCommand(const Arguments& args) {
    std::string source;
    std::optional<int> page;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--page" && i + 1 < args.size()) {
            page = parseNumber(args[++i], 1, 65535);
            if (!page) {
                return usageError("invalid page number: " + args[i], TextUsage);
            }
        } else if (source.empty() && (args[i] == "--builtin" || !args[i].starts_with("-"))) {
            source = args[i];
        } else {
            return usageError("unexpected argument: " + args[i], TextUsage);
        }
    }
    if (source.empty()) {
        return usageError("text takes one snapshot file or --builtin", TextUsage);
    }
    return runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        PreviewReplay replay(source);
        if (!replay.begin(96, 100)) {
            return ExitFailure;
        }
        std::string out;
        replay.player.OnTextOutput = [&out](std::string_view text) {
            out += platform::ansiToUtf8(text);
            out += '\n';
        };
        const int first = page.value_or(1);
        const int last = page.value_or(replay.player.PageCount());
        for (int n = first; n <= last; ++n) {
            out += "page " + std::to_string(n) + "\n";
            replay.player.PlayPage(static_cast<std::uint16_t>(n));
        }
        replay.player.EndRun();
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    });
}

} // namespace snaptool
