/*
 * Turns a verb's command-line arguments into the list of inputs it works through.
 * takeInputArgument gathers the sources and switches into an InputOptions, one argument at a time;
 * listInputs later expands the folders and reads the list file, and shardOf then picks one
 * machine's part of the result. A bad argument comes back as an exit status with the usage text
 * printed, while a folder or list file that cannot be read throws, so listInputs has to be called
 * where exceptions are reported.
 */
#include "tools/snaptool/InputList.h"

#include "platform/core/Errors.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/PageWorkers.h"
#include "tools/snaptool/Replay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace snaptool {

namespace {

namespace fs = std::filesystem;

// More workers than this would only multiply the engines and page bitmaps held at once.
constexpr int kMaxWorkers = 256;
// A shard count beyond any job runner's reach is a typing error.
constexpr std::size_t kMaxShards = 1'000'000;

// The error_code overload keeps a missing or unreadable path from throwing; it counts as no folder
// and goes on as a plain file name.
bool isFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// Takes digits alone: "+3", "-3" and a number too large for size_t fail in from_chars, and "12x"
// fails because parsing stops before the end.
std::optional<std::size_t> parseCount(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// K counts from 0, so "2/3" is the last of three shards and "3/3" is refused. "1/2/3" is refused
// too, since "2/3" is left as the count.
std::optional<Shard> parseShard(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    const auto index = parseCount(std::string_view(text).substr(0, slash));
    const auto count = parseCount(std::string_view(text).substr(slash + 1));
    if (!index || !count || *count == 0 || *count > kMaxShards || *index >= *count) {
        return std::nullopt;
    }
    return Shard{*index, *count};
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// The snapshot files of `folder` (of its tree when `recursive`), sorted by name.
void addFolder(const std::string& folder, bool recursive, std::vector<std::string>& inputs) {
    std::vector<std::string> found;
    std::error_code error;
    const auto take = [&](const fs::directory_entry& entry) {
        // The entry has its own error code, so one whose type cannot be read is skipped without
        // ending the walk.
        std::error_code kind;
        if (entry.is_regular_file(kind) && isSnapshotName(entry.path().filename().string())) {
            found.push_back(entry.path().string());
        }
    };
    if (recursive) {
        fs::recursive_directory_iterator it(folder, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            take(*it);
        }
    } else {
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            take(*it);
        }
    }
    // A failed open or increment ends either loop early with the error set; throwing here keeps a
    // partly read folder from passing as a complete one.
    if (error) {
        throw platform::EReportError("Cannot read folder \"" + folder + "\": " + error.message());
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), std::make_move_iterator(found.begin()),
                  std::make_move_iterator(found.end()));
}

void addSource(const std::string& source, bool recursive, std::vector<std::string>& inputs) {
    if (source != "--builtin" && isFolder(source)) {
        addFolder(source, recursive, inputs);
    } else {
        inputs.push_back(source);
    }
}

void addListed(const InputOptions& options, std::vector<std::string>& inputs) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (*options.filesFrom != "-") {
        file.open(*options.filesFrom, std::ios::binary);
        if (!file) {
            throw platform::EReportError("Cannot open file \"" + *options.filesFrom + "\".");
        }
        in = &file;
    }
    const char separator = options.nulSeparated ? '\0' : '\n';
    for (std::string name; std::getline(*in, name, separator);) {
        if (!name.empty()) {
            addSource(name, options.recursive, inputs);
        }
    }
    // getline also stops by failing at the normal end of input, so only the bad bit tells a read
    // error from a finished list.
    if (in->bad()) {
        throw platform::EReadError();
    }
}

} // namespace

int InputOptions::workerCount() const {
    return workers > 0 ? workers : defaultWorkerCount();
}

bool InputOptions::isBatch() const {
    return sources.size() > 1 || filesFrom.has_value() || shard.has_value() ||
           std::any_of(sources.begin(), sources.end(), [](const std::string& source) {
               return source != "--builtin" && isFolder(source);
           });
}

// An option that lacks its value matches no branch that needs one and ends as an unexpected
// argument. After an option with a value, `i` rests on that value, for the caller's own increment
// to step over.
std::optional<int> takeInputArgument(const std::vector<std::string>& args, std::size_t& i,
                                     InputOptions& options, const std::string& usage) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "-r") {
        options.recursive = true;
    } else if (a == "-0") {
        options.nulSeparated = true;
    } else if (a == "--files-from" && hasValue) {
        options.filesFrom = args[++i];
    } else if (a == "--shard" && hasValue) {
        options.shard = parseShard(args[++i]);
        if (!options.shard) {
            return usageError("--shard takes K/N, K from 0 to N-1: " + args[i], usage);
        }
    } else if (a == "-j" && hasValue) {
        // The range asked for starts at 1, which leaves 0 free to stand for a refused value.
        options.workers = parseNumber(args[++i], 1, kMaxWorkers).value_or(0);
        if (options.workers == 0) {
            return usageError("invalid value for -j: " + args[i], usage);
        }
    } else if (a == "--builtin" || !a.starts_with("-")) {
        options.sources.push_back(a);
    } else {
        return usageError("unexpected argument: " + a, usage);
    }
    return std::nullopt;
}

std::vector<std::string> listInputs(const InputOptions& options) {
    std::vector<std::string> inputs;
    for (const std::string& source : options.sources) {
        addSource(source, options.recursive, inputs);
    }
    if (options.filesFrom) {
        addListed(options, inputs);
    }
    // Machines may meet the same files in a different order, so the whole list, list file
    // included, is sorted to give each name the same place everywhere. unique drops only
    // neighbouring duplicates and therefore has to follow the sort.
    if (options.shard) {
        std::sort(inputs.begin(), inputs.end());
        inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    }
    return inputs;
}

std::vector<std::string> shardOf(std::vector<std::string> inputs, const InputOptions& options) {
    if (!options.shard) {
        return inputs;
    }
    std::vector<std::string> shard;
    // Shard 1/3 of seven inputs takes places 1 and 4; an index past the end of the list gives an
    // empty shard.
    for (std::size_t place = options.shard->index; place < inputs.size();
         place += options.shard->count) {
        shard.push_back(std::move(inputs[place]));
    }
    return shard;
}

bool isSnapshotName(const std::string& path) {
    const std::string extension = lowered(fs::path(path).extension().string());
    return extension == ".vfp" || extension == ".vpz";
}

} // namespace snaptool
