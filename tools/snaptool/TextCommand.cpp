// snaptool text FILE|--builtin [--page N]
// snaptool text FILE|FOLDER... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] [--page N]
// Prints the texts of each page as the screen preview draws them: one line "page N", then one
// line per text record in record order, tokens expanded, font code groups removed, records the
// preview does not show left out. Of many inputs each is headed "==> FILE <==", as head does,
// with an empty line between them.
#include "platform/core/Errors.h"
#include "tools/snaptool/Batch.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/InputList.h"
#include "tools/snaptool/PageTexts.h"
#include "tools/snaptool/Replay.h"

#include <QGuiApplication>

#include <cstdio>

namespace snaptool {

namespace {

constexpr const char* kTextUsage =
    "snaptool text FILE|--builtin [--page N]\n"
    "       snaptool text FILE|FOLDER... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] "
    "[--page N]";

void writeLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int printOne(const std::string& source, std::optional<int> page) {
    // Each text goes out as the page draws it, so that a page that fails part way leaves
    // every text drawn before the fault on stdout ahead of the message on stderr.
    const PageTextSink sink{[](int reached) {
                                std::fflush(stdout);
                                writeLine("page " + std::to_string(reached));
                            },
                            writeLine};
    if (!playPageTexts(source, page, sink)) {
        return kExitFailure;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        throw platform::Exception("Stream write error"); // a full disk, a closed pipe
    }
    return 0;
}

int printMany(const std::vector<std::string>& inputs, std::optional<int> page, int workers) {
    // The batch hands the work the list's own strings: the first input is the one heading
    // that needs no empty line before it.
    const std::string* firstInput = inputs.empty() ? nullptr : &inputs.front();
    const InputWork work = [page, firstInput](const std::string& input, InputOutcome& outcome) {
        outcome.out = (&input == firstInput ? "==> " : "\n==> ") + input + " <==\n";
        const PageTextSink sink{[&outcome](int reached) {
                                    outcome.out += "page " + std::to_string(reached) + "\n";
                                    ++outcome.pages;
                                },
                                [&outcome](std::string_view text) {
                                    outcome.out += text;
                                    outcome.out += '\n';
                                }};
        outcome.failed = !playPageTexts(input, page, sink);
        if (outcome.failed) {
            outcome.out.clear(); // as head, no heading for an input that cannot be opened
        }
    };
    const BatchResult result = runBatch(inputs, {workers, true}, work);
    return result.failed > 0 ? kExitFailure : 0;
}

} // namespace

int runTextCommand(const Arguments& args) {
    InputOptions inputs;
    std::optional<int> page;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--page" && i + 1 < args.size()) {
            page = parseNumber(args[++i], 1, 65535);
            if (!page) {
                return usageError("invalid page number: " + args[i], kTextUsage);
            }
        } else if (const std::optional<int> status =
                       takeInputArgument(args, i, inputs, kTextUsage)) {
            return *status;
        }
    }
    if (inputs.sources.empty() && !inputs.filesFrom) {
        return usageError("text takes snapshot files, folders or --builtin", kTextUsage);
    }
    return runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        if (!inputs.isBatch()) {
            return printOne(inputs.sources.front(), page);
        }
        return printMany(shardOf(listInputs(inputs), inputs), page, inputs.workerCount());
    });
}

} // namespace snaptool
