// Replacing a file's whole content so that a crash, a full disk or any other failure half-way
// leaves either the old content or the new one, never a mixture.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

/// Writes bytes to an open file descriptor, all of them or throwing. The default writes with
/// ::write; tests pass one that fails part-way.
using FileWriteFunction = std::function<void(int fd, std::string_view bytes)>;

/// Replaces the content of `target` with `content`: writes a temporary file in the same folder
/// (named "." + the target's name + "." + six letters or digits), flushes it to the disk, and
/// renames it over the target. A symbolic link is followed, so the file it names is replaced and
/// the link stays. The new file is owner read and write only (0600), whatever the old file's
/// mode was: the files written this way hold credentials. Temporary files of the target that an
/// earlier replacement left behind when its process died are removed first. Throws
/// std::system_error when any step fails; the target is then untouched and the temporary file
/// is gone.
void replaceFileAtomically(const std::filesystem::path& target, std::string_view content,
                           const FileWriteFunction& write = {});

/// Removes the temporary files of `target` (followed through a symbolic link, as above) that a
/// replacement left behind because its process ended between writing and renaming. A temporary
/// file whose replacement is still under way in another process is left alone, and so is any
/// name outside the pattern. Never throws; what cannot be removed stays.
void removeStaleTemporaryFiles(const std::filesystem::path& target);

} // namespace platform
