#include "tools/atcheck/AtcheckOptions.h"

#include "claimcheck/Settings.h"

#include <charconv>
#include <limits>

namespace atcheck {

std::string usage() {
    return "usage: atcheck [--url URL] [--user USER] [--password-stdin] [--cacert FILE] [--json]\n"
           "               [--max-answer-mb N] [--section SECTION --dir DIR]\n"
           "       atcheck --help\n"
           "--max-answer-mb N refuses answers larger than N MiB (default 1024).\n"
           "Without --url or --user they (and the password) come from the check utility's\n"
           "settings: the per-user file that --section and --dir name, else ATData.ini\n"
           "beside atcheck.\n";
}

namespace {

/// A count of MiB above zero whose byte count fits in memory sizes.
std::size_t wholeMiB(const std::string& text) {
    // The caller shifts the count left by 20 to get bytes, so anything above this would lose its
    // top bits. With a 64-bit size_t the limit is 2^44 - 1.
    constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max() >> 20;
    std::size_t mib = 0;
    // from_chars skips no blanks and accepts no sign, and it stops at the first non-digit. "12x"
    // therefore parses as 12 with end at the x, which is why end is compared too.
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), mib);
    if (failed != std::errc() || end != text.data() + text.size() || mib == 0 || mib > kLargest) {
        throw UsageError{"--max-answer-mb needs a whole number of MiB above 0, not '" + text + "'"};
    }
    return mib;
}

} // namespace

Options parseArguments(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= arguments.size()) {
                throw UsageError{argument + " needs a value"};
            }
            return arguments[++i];
        };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        }
        if (argument == "--url") {
            options.url = value();
        } else if (argument == "--user") {
            options.user = value();
        } else if (argument == "--cacert") {
            options.caFile = value();
        } else if (argument == "--section") {
            options.settingsSection = value();
        } else if (argument == "--dir") {
            options.settingsDir = value();
        } else if (argument == "--password-stdin") {
            options.passwordFromStdin = true;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--max-answer-mb") {
            options.maxAnswerMiB = wholeMiB(value());
        } else if (argument == "--password") {
            throw UsageError{"the password is read from standard input (--password-stdin), "
                             "never from the command line"};
        } else {
            throw UsageError{"unknown argument: " + argument};
        }
    }
    if (options.settingsSection.has_value() != options.settingsDir.has_value()) {
        throw UsageError{"--section and --dir go together"};
    }
    return options;
}

void fillFromSettings(Options& options) {
    // With both known the settings are not opened, and the password stays as readPassword left it.
    if (!options.url.empty() && !options.user.empty()) {
        return;
    }
    std::vector<std::string> arguments;
    if (options.settingsSection && options.settingsDir) {
        arguments = {*options.settingsSection, *options.settingsDir};
    }
    claimcheck::SettingsFields stored;
    claimcheck::Settings(std::move(arguments), options.programFolder).LoadSettings(stored);
    if (options.url.empty()) {
        options.url = stored.url;
    }
    if (options.user.empty()) {
        options.user = stored.Username;
        // The stored password is taken only along with the stored user, so a user named on the
        // command line is not paired with someone else's password.
        if (!options.passwordFromStdin) {
            options.password = stored.Password;
        }
    }
}

void readPassword(Options& options, std::istream& in) {
    if (!options.passwordFromStdin) {
        return;
    }
    std::string line;
    // At end of input the line stays empty, and so does the password.
    std::getline(in, line);
    // Input with CRLF line ends leaves a '\r' that getline keeps: "abc\r" becomes "abc".
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    options.password = std::move(line);
}

void requireService(const Options& options) {
    if (options.url.empty()) {
        throw UsageError{"no URL given (use --url URL)"};
    }
    if (options.user.empty()) {
        throw UsageError{"no user given (use --user USER)"};
    }
}

} // namespace atcheck
