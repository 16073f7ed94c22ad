// Expansion of snapshot packages: a .VPZ file is a ZIP archive whose top-level entries are
// written next to it; the entry named like the package with the extension ".VFP" is the
// snapshot that is shown.
#pragma once

#include <string>
#include <string_view>

namespace previewer {

inline constexpr std::string_view MsgExpandFailed = "Unable to Expand Compressed Preview File";

/// The snapshot file of a package: its path with the last four characters replaced by ".VFP".
std::string SnapshotPathForPackage(const std::string& packagePath);

/// Deletes a stale snapshot of the package, then writes every top-level entry of the archive
/// into the package's folder under its bare file name, replacing existing files. Entries inside
/// folders of the archive, and names that would leave the folder, are passed over; damaged
/// entries are not written. On failure (no archive, not a ZIP file, an encrypted entry, a file
/// that cannot be written or deleted) it shows "Unable to Expand Compressed Preview File" in an
/// error box and gives false.
bool ExpandPackage(const std::string& packagePath);

} // namespace previewer
