// Output files that are written whole or not at all: a run that fails part way, or a disk that
// fills up, never leaves a truncated file under the name the user asked for.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QIODevice;
class QFileDevice;

namespace platform {

/// A temporary file in the folder of `path` that replaces `path` at once when committed. Left
/// uncommitted it is removed, and whatever `path` held before stays as it was. A `path` that
/// is no regular file (a pipe, /dev/stdout) is written directly: it cannot be replaced.
class WholeFile {
public:
    /// Fails with "Cannot create file "path"." when the file cannot be made.
    explicit WholeFile(const std::string& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    QIODevice& device();
    /// Puts the file under its name; fails as the constructor does when it cannot.
    void commit();

private:
    std::string path_;
    std::unique_ptr<QFileDevice> file_;
};

/// Runs `write` on a WholeFile for `path` and commits it when `write` gives true; false fails
/// as a file that cannot be made does.
void writeWholeFile(const std::string& path, const std::function<bool(QIODevice&)>& write);

/// The message for an output file that cannot be made.
std::string cannotCreate(const std::string& path);

/// The device WholeFile writes through, not yet open: a temporary file beside `path` that
/// commitWholeFile renames over it, or, for a `path` that is no regular file, `path` itself.
/// For writers that must be given their device before they open it.
std::unique_ptr<QFileDevice> wholeFileDevice(const std::string& path);

/// Puts what was written through a wholeFileDevice under its name; false when that fails.
bool commitWholeFile(QFileDevice& file);

/// Drops what was written through a wholeFileDevice: `path` keeps what it had.
void discardWholeFile(QFileDevice& file);

} // namespace platform
