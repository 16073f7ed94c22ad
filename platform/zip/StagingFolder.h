// Where an expansion writes files before they replace their targets, and the removal of what an
// expansion killed half-way left there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

class TStagedFile;

/// The files one expansion writes in one folder before it puts them in place.
///
/// A file is written without a name where the file system allows it, so a process killed while
/// it writes leaves nothing. A finished file waits for its rename under a name of the run's
/// own, ".expand-XXXXXX.N", where ".expand-XXXXXX" is a file the run holds locked from before
/// its first named file until its end. The kernel drops that lock when the process dies, so the
/// next expansion in the folder tells the files of a dead run from those of a live one.
class TStagingFolder {
public:
    /// Removes from `folder` the files of expansions that ended without removing them: their
    /// lock files and everything named after them. Files of a run under way elsewhere stay, and
    /// so does every name outside the pattern. Never throws; what cannot be removed stays.
    /// With `unnamedFiles` false every file is named from its creation on, as on a file system
    /// that cannot hold a file without a name.
    explicit TStagingFolder(std::filesystem::path folder, bool unnamedFiles = true);
    /// Gives up the run's lock file. Every file of the run must have been renamed or removed
    /// by now: a named file that outlived it could be taken for a dead run's.
    ~TStagingFolder();
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    /// A new, empty file in the folder, readable as the umask allows. Throws EZipError naming
    /// `target` when it cannot be created.
    TStagedFile create(const std::filesystem::path& target);

private:
    friend class TStagedFile;

    /// A name for the run's next file, taking the run's lock on the first call.
    std::filesystem::path nextName(const std::filesystem::path& target);

    std::filesystem::path folder_;
    bool unnamedFiles_;
    std::filesystem::path lockPath_;
    int lockFd_ = -1;
    std::uint64_t named_ = 0;
};

/// One file being written in a staging folder; removed unless finished.
class TStagedFile {
public:
    TStagedFile(TStagedFile&& other) noexcept;
    TStagedFile& operator=(TStagedFile&&) = delete;
    TStagedFile(const TStagedFile&) = delete;
    TStagedFile& operator=(const TStagedFile&) = delete;
    ~TStagedFile();

    /// Appends all of `data`; throws EZipError naming the target when that fails.
    void write(const char* data, std::size_t size);

    /// Flushes the file to the disk, names it in the staging folder and closes it; the caller
    /// owns the named file from then on. Throws EZipError naming the target when a step fails;
    /// the file is then gone.
    std::filesystem::path finish();

private:
    friend class TStagingFolder;
    TStagedFile(TStagingFolder& staging, std::filesystem::path target, int fd,
                std::filesystem::path path);

    TStagingFolder* staging_;
    std::filesystem::path target_;
    int fd_ = -1;
    /// Empty while the file has no name.
    std::filesystem::path path_;
};

} // namespace platform
