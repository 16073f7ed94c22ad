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

/// Replaces the content of `target` with `content`: writes a temporary file in the same folder,
/// flushes it to the disk, and renames it over the target. A symbolic link is followed, so the
/// file it names is replaced and the link stays. The new file has the old file's permission
/// bits, or owner read and write only (0600) when there was no file; the temporary file is
/// never readable by more than that. Throws std::system_error when any step fails; the target
/// is then untouched and the temporary file is gone.
void replaceFileAtomically(const std::filesystem::path& target, std::string_view content,
                           const FileWriteFunction& write = {});

} // namespace platform
