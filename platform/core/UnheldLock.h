// Telling a file a live process holds from one a dead process left behind.
#pragma once

#include <filesystem>

namespace platform {

/// Opens `path` (made first when `create` and it is missing) and takes its exclusive lock
/// without waiting. A writer holds that lock for as long as it works with the file, and the
/// kernel drops it when the writer dies, so a lock that can be taken belongs to nobody.
///
/// Gives the open, locked descriptor when the lock was free and `path` still names the regular
/// file that was opened (not a link, not a file put there meanwhile); -1 otherwise. The caller
/// closes it once it has dealt with what the dead writer left.
int LockIfUnheld(const std::filesystem::path& path, bool create);

} // namespace platform
