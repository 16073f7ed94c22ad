// snaptool grep [-i] [-F|-E] [-l|-c] [--json] PATTERN FILE|FOLDER... [-r]
//               [--files-from LIST [-0]] [--shard K/N] [-j N]
// Finds the texts that pages draw (what `text` prints) matching PATTERN and prints each as
// FILE:PAGE:TEXT, or only the names of the files that hold one (-l), or each file's count of
// matching texts (-c), or one JSON object a match with its place in the text (--json). The
// options and the exit status mean what they mean to grep: 0 when a text matched, 1 when none
// did, 2 when an input or the arguments failed. Pages are played onto a surface that paints
// nothing, on workers across the files.
#include "tools/snaptool/Batch.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"
#include "tools/snaptool/InputList.h"
#include "tools/snaptool/Json.h"
#include "tools/snaptool/PageTexts.h"
#include "tools/snaptool/Replay.h"
#include "tools/snaptool/TextMatcher.h"

#include <QGuiApplication>

#include <atomic>
#include <optional>
#include <regex>
#include <variant>

namespace snaptool {

namespace {

constexpr const char* kGrepUsage =
    "snaptool grep [-i] [-F|-E] [-l|-c] [--json] PATTERN FILE|FOLDER... [-r] "
    "[--files-from LIST [-0]] [--shard K/N] [-j N]\n"
    "  -i any case, -F a fixed string, -E an extended expression (else a basic one), -l the\n"
    "  names of the files that match, -c each file's count of matching texts; -e PATTERN for a\n"
    "  pattern that starts with -";

// grep's exit statuses.
constexpr int kExitFound = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitTrouble = 2;

enum class Report { kLines, kFiles, kCounts, kJson };

struct GrepOptions {
    InputOptions inputs;
    std::optional<std::string> pattern;
    PatternSyntax syntax = PatternSyntax::kBasic;
    bool ignoreCase = false;
    Report report = Report::kLines;
};

/// The flags of one short option cluster ("-il"), or nullopt when it is none.
std::optional<std::string> shortFlags(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') {
        return std::nullopt;
    }
    const std::string flags = arg.substr(1);
    if (flags.find_first_not_of("iFElcr0") != std::string::npos) {
        return std::nullopt;
    }
    return flags;
}

/// Sets `report`, or gives false when another report was asked for already.
bool setReport(GrepOptions& o, Report report) {
    if (o.report != Report::kLines && o.report != report) {
        return false;
    }
    o.report = report;
    return true;
}

/// An error message for the flag, or nullopt when it is taken.
std::optional<std::string> takeFlag(GrepOptions& o, char flag) {
    switch (flag) {
    case 'i':
        o.ignoreCase = true;
        return std::nullopt;
    case 'F':
    case 'E': {
        const PatternSyntax syntax = flag == 'F' ? PatternSyntax::kFixed : PatternSyntax::kExtended;
        if (o.syntax != PatternSyntax::kBasic && o.syntax != syntax) {
            return "-F and -E exclude each other";
        }
        o.syntax = syntax;
        return std::nullopt;
    }
    case 'l':
    case 'c':
        if (!setReport(o, flag == 'l' ? Report::kFiles : Report::kCounts)) {
            return "-l, -c and --json exclude each other";
        }
        return std::nullopt;
    case 'r':
        o.inputs.recursive = true;
        return std::nullopt;
    default: // '0'
        o.inputs.nulSeparated = true;
        return std::nullopt;
    }
}

std::variant<GrepOptions, int> parse(const Arguments& args) {
    GrepOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (const std::optional<std::string> flags = shortFlags(a)) {
            for (const char flag : *flags) {
                if (const auto error = takeFlag(o, flag)) {
                    return usageError(*error, kGrepUsage);
                }
            }
            continue;
        }
        if (a == "--json") {
            if (!setReport(o, Report::kJson)) {
                return usageError("-l, -c and --json exclude each other", kGrepUsage);
            }
            continue;
        }
        if (a == "-e" && i + 1 < args.size() && !o.pattern) {
            o.pattern = args[++i];
            continue;
        }
        if (!o.pattern && !a.starts_with("-")) {
            o.pattern = a;
            continue;
        }
        if (const std::optional<int> status = takeInputArgument(args, i, o.inputs, kGrepUsage)) {
            return *status;
        }
    }
    if (!o.pattern || (o.inputs.sources.empty() && !o.inputs.filesFrom)) {
        return usageError("grep takes a pattern and snapshot files or folders", kGrepUsage);
    }
    return o;
}

std::string jsonLine(const std::string& file, int page, std::string_view text,
                     const TextMatcher::Match& match) {
    JsonWriter json;
    json.beginObject();
    json.key("file").fileName(file);
    json.key("page").value(page);
    json.key("text").value(text);
    json.key("start").value(static_cast<std::int64_t>(match.start));
    json.key("end").value(static_cast<std::int64_t>(match.end));
    json.endObject();
    return json.text() + "\n";
}

/// Looks through one input's texts, putting what the report asks for into `outcome`.
void search(const GrepOptions& o, const TextMatcher& matcher, const std::string& input,
            InputOutcome& outcome, std::atomic<bool>& found) {
    int page = 0;
    std::size_t count = 0;
    const PageTextSink sink{[&](int reached) {
                                page = reached;
                                ++outcome.pages;
                            },
                            [&](std::string_view text) {
                                const std::optional<TextMatcher::Match> match = matcher.find(text);
                                if (!match) {
                                    return;
                                }
                                ++count;
                                if (o.report == Report::kLines) {
                                    outcome.out += input + ":" + std::to_string(page) + ":";
                                    outcome.out += text;
                                    outcome.out += '\n';
                                } else if (o.report == Report::kJson) {
                                    outcome.out += jsonLine(input, page, text, *match);
                                }
                            }};
    const bool opened = playPageTexts(input, std::nullopt, sink);
    if (count > 0) {
        found = true;
    }
    if (o.report == Report::kFiles && count > 0) {
        outcome.out = input + "\n";
    } else if (o.report == Report::kCounts && opened) {
        outcome.out = input + ":" + std::to_string(count) + "\n";
    }
    outcome.failed = !opened;
}

int grep(const GrepOptions& o) {
    std::optional<TextMatcher> matcher;
    try {
        matcher.emplace(*o.pattern, o.syntax, o.ignoreCase);
    } catch (const std::regex_error& error) {
        return usageError("invalid pattern " + *o.pattern + ": " + error.what(), kGrepUsage);
    }
    std::atomic<bool> found = false;
    const int status = runReportingFailures([&] {
        const std::unique_ptr<QGuiApplication> app = guiApplicationIfNone();
        const InputWork work = [&](const std::string& input, InputOutcome& outcome) {
            search(o, *matcher, input, outcome, found);
        };
        const std::vector<std::string> inputs = shardOf(listInputs(o.inputs), o.inputs);
        return runBatch(inputs, {o.inputs.workerCount(), true}, work).failed > 0 ? kExitTrouble
                                                                                 : kExitFound;
    });
    if (status != kExitFound) {
        return kExitTrouble; // an input failed, or the output could not be written
    }
    return found ? kExitFound : kExitNotFound;
}

} // namespace

int runGrepCommand(const Arguments& args) {
    return runParsed(parse(args), grep);
}

} // namespace snaptool
