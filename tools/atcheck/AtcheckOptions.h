// What one atcheck run is told: the service, the credentials and the output form.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace atcheck {

struct Options {
    /// --help or -h: the usage is printed and nothing else is done.
    bool help = false;
    std::string url;
    std::string user;
    std::string password;
    std::string caFile;
    bool json = false;
    /// The largest answer accepted, in MiB (--max-answer-mb); the client's own bound otherwise.
    std::optional<std::size_t> maxAnswerMiB;
    bool passwordFromStdin = false;
    /// Where the check utility's settings are (--section S --dir D), for the settings fallback.
    std::optional<std::string> settingsSection;
    std::optional<std::string> settingsDir;
    /// The folder whose "ATData.ini" holds the shared settings (the folder of the program).
    std::filesystem::path programFolder;
};

/// A command line atcheck cannot run with; the message says why.
struct UsageError {
    std::string message;
};

/// Reads the arguments (without the program name). A request for help ends the reading, so
/// that it is answered whatever follows it. Throws UsageError.
Options parseArguments(const std::vector<std::string>& arguments);

/// When the command line left the URL or the user empty, takes them from the check utility's
/// settings: the per-user file that --section and --dir name, else the shared file in
/// `programFolder`, by the same rules as the tray program. The password comes with the user
/// it belongs to: it is taken too when the user is, unless it was read from standard input.
/// Throws platform::Exception when the stored password cannot be read.
void fillFromSettings(Options& options);

/// Takes the password as the first line of `in` when the options ask for it. The password is
/// never accepted as an argument, where other users could read it in the process list.
void readPassword(Options& options, std::istream& in);

/// Throws UsageError when the service or the user is still unknown.
void requireService(const Options& options);

std::string usage();

} // namespace atcheck
