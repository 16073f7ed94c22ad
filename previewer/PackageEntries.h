// Which entries of a snapshot package count, and under which names: the rules that expanding a
// package and reading its snapshot in place share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {
struct TZipEntry;
}

namespace previewer {

/// The file name an entry is written under, or none for an entry that is not a plain file at
/// the archive's top level.
std::optional<std::string> TopLevelFileName(const platform::TZipEntry& entry);

/// Whether the entry is the package's snapshot, named `snapshotName` (the file name of
/// SnapshotPathForPackage()) but for the case of ASCII letters, as it would be found on a file
/// system that ignores case.
bool IsSnapshotEntry(const platform::TZipEntry& entry, std::string_view snapshotName);

} // namespace previewer
