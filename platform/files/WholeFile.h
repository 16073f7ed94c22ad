// Output files that are written whole or not at all: a run that fails part way, or a disk that
// fills up, never leaves a truncated file under the name the user asked for.
#pragma once

#include <QIODevice>

#include <functional>
#include <memory>
#include <string>

class QFileDevice;

namespace platform {

/// An output file as a device. Opened, it writes to a temporary file in the folder of `path`
/// that replaces `path` at once when committed; left uncommitted it is removed, and whatever
/// `path` held before stays as it was. A `path` that is no regular file (a pipe, /dev/stdout)
/// is written directly: it cannot be replaced.
///
/// Every write is checked here, whatever the writer above makes of its result: a file system
/// that fills up takes a large write in part without calling it an error, and writers such as
/// QPdfWriter do not look at the count. Once a write has fallen short, every later write and
/// the commit fail.
class WholeFile final : public QIODevice {
public:
    /// Not yet open, so that it can be given to a writer that opens it only when it starts.
    explicit WholeFile(const std::string& path);
    /// Drops the file unless it was committed.
    ~WholeFile() override;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    const std::string& path() const { return path_; }

    /// Only writing is supported.
    bool open(OpenMode mode) override;
    /// Closing without a commit drops the file.
    void close() override;
    bool isSequential() const override;
    bool seek(qint64 pos) override;

    /// Puts what was written under its name and closes. Fails with "Cannot create file
    /// "path"." when a write fell short or the file cannot be put in place; nothing is left
    /// under the name then but what it held before.
    void commit();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void discard();

    std::string path_;
    std::unique_ptr<QFileDevice> file_;
    bool failed_ = false;
};

/// Runs `write` on an open WholeFile for `path` and commits it when `write` gives true; false
/// fails as a file that cannot be made does.
void writeWholeFile(const std::string& path, const std::function<bool(QIODevice&)>& write);

/// The message for an output file that cannot be made.
std::string cannotCreate(const std::string& path);

} // namespace platform
