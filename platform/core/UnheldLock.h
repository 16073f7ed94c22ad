// Telling a file a live process holds from one a dead process left behind.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

/// Opens `path` (made first when `create` and it is missing) and takes its exclusive lock
/// without waiting. A writer holds that lock for as long as it works with the file, and the
/// kernel drops it when the writer dies, so a lock that can be taken belongs to nobody.
///
/// Gives the open, locked descriptor when the lock was free and `path` still names the regular
/// file that was opened (not a link, not a file put there meanwhile); -1 otherwise. The caller
/// closes it once it has dealt with what the dead writer left.
int LockIfUnheld(const std::filesystem::path& path, bool create);

/// How many letters mkstemp puts in place of its pattern's XXXXXX.
inline constexpr std::size_t kUniqueLetters = 6;

/// Whether `letters` can be what mkstemp put in place of XXXXXX: kUniqueLetters ASCII letters
/// or digits. Cleaners take no other name for a writer's file.
bool IsUniqueLetters(std::string_view letters);

/// A file CreateHeldFile made, or why it made none.
struct THeldFile {
    /// Open and locked; -1 when no file was made.
    int fd = -1;
    std::string path;
    /// With fd -1: the call that failed ("mkstemp" or "flock") and its errno; "mkstemp" with
    /// EAGAIN when cleaners took every file made.
    const char* failedCall = nullptr;
    int error = 0;
};

/// Makes a file from `pattern` (mkstemp's: a path ending in XXXXXX; mode 0600) and takes its
/// exclusive lock, held for as long as the descriptor is open, so that LockIfUnheld tells it
/// from a dead writer's. A cleaner in another process may take the file between its creation
/// and the lock and remove it; another file is made then, `attempts` at most.
THeldFile CreateHeldFile(const std::string& pattern, int attempts);

} // namespace platform
