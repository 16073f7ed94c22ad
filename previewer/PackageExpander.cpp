#include "previewer/PackageExpander.h"

#include "platform/core/MessageBox.h"
#include "platform/zip/StagingFolder.h"
#include "platform/zip/ZipArchive.h"
#include "previewer/PackageEntries.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace previewer {

namespace {

namespace fs = std::filesystem;

/// The file a path names, followed through links; none when there is none.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

std::optional<FileIdentity> identityOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

bool isSameFile(const fs::path& path, const std::optional<FileIdentity>& file) {
    const auto identity = identityOf(path);
    return file && identity && identity->device == file->device && identity->inode == file->inode;
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

std::uint64_t systemFreeSpace(const fs::path& folder) {
    std::error_code error;
    const fs::space_info space = fs::space(folder, error);
    return error ? std::uint64_t{0} : static_cast<std::uint64_t>(space.available);
}

/// What the expansion may write in `folder` in all.
std::uint64_t byteBudget(const fs::path& folder, const PackageLimits& limits) {
    const std::uint64_t free =
        limits.freeSpace ? limits.freeSpace(folder) : systemFreeSpace(folder);
    const std::uint64_t usable = free > limits.freeSpaceMargin ? free - limits.freeSpaceMargin : 0;
    return std::min(limits.maxBytes, usable);
}

struct Planned {
    const platform::TZipEntry* entry;
    fs::path target;
};

bool expand(const std::string& packagePath, const PackageLimits& limits) {
    const fs::path snapshotPath = SnapshotPathForPackage(packagePath);
    const auto package = identityOf(packagePath);

    // A snapshot left from an earlier expansion must never be shown in place of the package's
    // own. A folder of that name is no snapshot and stays.
    std::error_code error;
    if ((fs::is_symlink(snapshotPath, error) || fs::exists(snapshotPath, error)) &&
        !isFolder(snapshotPath) && !isSameFile(snapshotPath, package)) {
        if (!fs::remove(snapshotPath, error)) {
            return false;
        }
    }

    platform::TZipArchive archive(packagePath);
    if (archive.entries().size() > limits.maxEntries) {
        return false;
    }
    const auto separator = packagePath.find_last_of('/');
    const fs::path baseFolder = separator == std::string::npos
                                    ? fs::path(".")
                                    : fs::path(packagePath.substr(0, separator + 1));
    // Clears what killed expansions left in the folder before its free space is counted. It
    // outlives every file written below, which must be renamed or removed before it goes.
    platform::TStagingFolder staging(baseFolder);
    const std::string snapshotName = snapshotPath.filename().string();

    std::vector<Planned> plan;
    std::uint64_t claimed = 0;
    for (const platform::TZipEntry& entry : archive.entries()) {
        const auto fileName = TopLevelFileName(entry);
        if (!fileName) {
            continue;
        }
        // The package's snapshot is opened under the name derived from the package.
        fs::path target =
            baseFolder / (IsSnapshotEntry(entry, snapshotName) ? snapshotName : *fileName);
        // Never written over the package being read, and never in place of a folder (which
        // no file can replace): such an entry is passed over and the others go on.
        if (isSameFile(target, package) || isFolder(target)) {
            continue;
        }
        claimed += entry.size;
        plan.push_back({&entry, std::move(target)});
    }
    const std::uint64_t budget = byteBudget(baseFolder, limits);
    // What the archive says its entries hold is checked before anything is written; what they
    // really hold, while they are written.
    if (claimed > budget) {
        return false;
    }

    std::vector<platform::TExtractedEntry> written;
    written.reserve(plan.size());
    std::uint64_t total = 0;
    for (const Planned& planned : plan) {
        try {
            written.push_back(
                archive.extractBeside(*planned.entry, planned.target, budget - total, staging));
        } catch (const platform::EZipEntryDamaged&) {
            continue; // damaged entries are not extracted
        }
        total += written.back().size();
    }
    for (platform::TExtractedEntry& entry : written) {
        entry.commit();
    }
    return true;
}

} // namespace

std::string SnapshotPathForPackage(const std::string& packagePath) {
    const std::size_t keep = packagePath.size() >= 4 ? packagePath.size() - 4 : 0;
    return packagePath.substr(0, keep) + ".VFP";
}

bool ExpandPackage(const std::string& packagePath, const PackageLimits& limits) {
    bool expanded = false;
    try {
        expanded = expand(packagePath, limits);
    } catch (const platform::EZipError&) {
        expanded = false;
    } catch (const fs::filesystem_error&) {
        expanded = false;
    }
    if (!expanded) {
        platform::showMessage(std::string(kMsgExpandFailed), platform::MessageKind::Error,
                              platform::MessageButtons::Ok);
    }
    return expanded;
}

} // namespace previewer
