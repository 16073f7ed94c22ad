// The inputs of a verb that takes many: files and folders named on the command line and the
// names a list file holds, narrowed to one shard of the sorted list when a job runner spreads
// an archive over several machines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace snaptool {

/// Every input whose place (from 0) in the sorted list is `index` modulo `count`.
struct Shard {
    std::size_t index = 0;
    std::size_t count = 1;
};

struct InputOptions {
    /// Files, folders and "--builtin", in command-line order.
    std::vector<std::string> sources;
    /// Folders give the snapshots of their whole tree, not only their own.
    bool recursive = false;
    /// A file of input names, "-" for stdin.
    std::optional<std::string> filesFrom;
    /// The list file's names end with NUL instead of a line break.
    bool nulSeparated = false;
    std::optional<Shard> shard;
    int workers = 0; ///< 0: none asked for

    /// The workers asked for, or one per processor when none were.
    int workerCount() const;

    /// Whether the inputs are a batch rather than one input: more than one named, a folder, a
    /// list file, or a shard.
    bool isBatch() const;
};

/// Takes the argument at `i` (and its value, moving `i` past it) when it names inputs or how
/// they are listed: a file, a folder, "--builtin", -r, --files-from FILE, -0, --shard K/N or
/// -j N. A verb asks after its own options, so any other argument is unexpected: for it, and
/// for a value that is no use, the usage error is printed (with `usage`, the verb's usage text)
/// and its exit status given.
std::optional<int> takeInputArgument(const std::vector<std::string>& args, std::size_t& i,
                                     InputOptions& options, const std::string& usage);

/// The usage text of the options above, for the verbs' usage lines.
inline constexpr const char* kInputOptionsUsage =
    "[-r] [--files-from LIST [-0]] [--shard K/N] [-j N]";

/// The inputs in processing order: the named files as given, each folder's snapshot files
/// (.VFP and .VPZ, in either case) sorted by name, then the list file's names; with a shard,
/// sorted and each name once. Fails when a folder or the list file cannot be read.
std::vector<std::string> listInputs(const InputOptions& options);

/// The inputs of the shard `options` asks for, if any, out of the list listInputs gave.
std::vector<std::string> shardOf(std::vector<std::string> inputs, const InputOptions& options);

/// Whether `path` names a snapshot or package by its extension.
bool isSnapshotName(const std::string& path);

} // namespace snaptool
