#include "tools/snaptool/SnapshotSource.h"

#include "platform/core/AnsiCase.h"
#include "previewer/PackageSnapshot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace snaptool {

namespace {

/// What tells one state of a file from another: the file, its size and its last change.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileState&) const = default;
};

std::optional<FileState> stateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileState{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                     info.st_mtim.tv_nsec};
}

using Bytes = std::vector<std::uint8_t>;

/// The snapshot of the package read last. A verb opens its input once for every page it
/// renders and every part of a PDF it writes, on several threads at once; a package is then
/// inflated twice, not once a page. The first read keeps nothing, so that a verb that reads its
/// input once holds the snapshot once.
class LastPackage {
public:
    /// A copy of the snapshot of `path`, none when it holds none; throws as
    /// ReadPackageSnapshot().
    std::optional<Bytes> read(const std::string& path) {
        const std::optional<FileState> before = stateOf(path);
        std::shared_ptr<Kept> kept;
        {
            const std::lock_guard guard(lock_);
            if (before && path == path_ && *before == state_) {
                kept = kept_;
            }
        }
        if (!kept) {
            std::optional<Bytes> data = previewer::ReadPackageSnapshot(path);
            if (data && before && stateOf(path) == before) {
                const std::lock_guard guard(lock_);
                path_ = path;
                state_ = *before;
                kept_ = std::make_shared<Kept>();
            }
            return data;
        }
        // Read again once for all the threads that ask at the same time; other packages are
        // read meanwhile.
        const std::lock_guard guard(kept->lock);
        if (!kept->bytes) {
            std::optional<Bytes> data = previewer::ReadPackageSnapshot(path);
            if (!data || stateOf(path) != before) {
                return data;
            }
            kept->bytes = std::make_shared<const Bytes>(std::move(*data));
        }
        return *kept->bytes;
    }

private:
    struct Kept {
        std::mutex lock;
        /// Null until the package is read a second time. Guarded by `lock`.
        std::shared_ptr<const Bytes> bytes;
    };

    std::mutex lock_;
    // All guarded by lock_.
    std::string path_;
    FileState state_;
    std::shared_ptr<Kept> kept_;
};

} // namespace

bool isPackage(const std::string& source) {
    constexpr std::string_view kExtension = ".VPZ";
    return source.size() >= kExtension.size() &&
           platform::equalsIgnoringAsciiCase(
               std::string_view(source).substr(source.size() - kExtension.size()), kExtension);
}

std::unique_ptr<platform::TMemoryStream> readPackage(const std::string& source) {
    static LastPackage lastPackage;
    std::optional<Bytes> data = lastPackage.read(source);
    if (!data) {
        // What opening the missing snapshot file of an expansion would say.
        std::string message(snapshot::kMsgInputStreamError);
        message.replace(message.find("%s"), 2, previewer::SnapshotPathForPackage(source));
        throw platform::EFOpenError(message);
    }
    return std::make_unique<platform::TMemoryStream>(std::move(*data));
}

} // namespace snaptool
