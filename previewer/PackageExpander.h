// Expansion of snapshot packages: a .VPZ file is a ZIP archive whose top-level entries are
// written next to it; the entry named like the package with the extension ".VFP" is the
// snapshot that is shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace previewer {

inline constexpr std::string_view kMsgExpandFailed = "Unable to Expand Compressed Preview File";

/// The snapshot file of a package: its path with the last four characters replaced by ".VFP".
std::string SnapshotPathForPackage(const std::string& packagePath);

/// How much one expansion may write: a package is outside input, and a small one can claim
/// any size once inflated.
struct PackageLimits {
    /// Entries of the archive, folders and passed-over names included.
    std::uint64_t maxEntries = 10'000;
    /// Bytes written by all entries together.
    std::uint64_t maxBytes = std::uint64_t{4} << 30;
    /// Free space the expansion leaves on the folder's file system at the least.
    std::uint64_t freeSpaceMargin = std::uint64_t{64} << 20;
    /// The free space of the file system holding a folder (null: as the system reports it).
    std::function<std::uint64_t(const std::filesystem::path& folder)> freeSpace;
};

/// Deletes a stale snapshot of the package, then writes every top-level entry of the archive
/// into the package's folder under its bare file name, replacing existing files. Entries inside
/// folders of the archive, names that would leave the folder, the package's own name and names
/// of existing folders are passed over; damaged entries are not written. Every entry is written
/// beside its name first, and all are put in place once all have been written, so a failure
/// leaves the files that were there as they were. Files that killed expansions left in the
/// folder are removed first (platform::TStagingFolder).
///
/// On failure (no archive, not a ZIP file, an encrypted entry, an entry holding more than the
/// archive states, a file that cannot be written or deleted, more entries or bytes than
/// `limits` allow) it shows "Unable to Expand Compressed Preview File" in an error box and
/// gives false.
bool ExpandPackage(const std::string& packagePath, const PackageLimits& limits = {});

} // namespace previewer
