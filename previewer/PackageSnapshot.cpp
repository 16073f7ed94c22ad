#include "previewer/PackageSnapshot.h"

#include "platform/zip/ZipArchive.h"
#include "previewer/PackageEntries.h"

#include <filesystem>
#include <new>

namespace previewer {

namespace {

std::optional<std::vector<std::uint8_t>> readSnapshot(const std::string& packagePath,
                                                      const PackageLimits& limits) {
    const platform::TZipArchive archive(packagePath);
    const std::vector<platform::TZipEntry>& entries = archive.entries();
    if (entries.size() > limits.maxEntries) {
        throw EPackageUnreadable();
    }
    const std::string snapshotName =
        std::filesystem::path(SnapshotPathForPackage(packagePath)).filename().string();
    // An expansion writes the entries in their order, so of several with the snapshot's name
    // the last one that is not damaged ends up as the snapshot file.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!IsSnapshotEntry(*entry, snapshotName)) {
            continue;
        }
        try {
            return archive.read(*entry, limits.maxBytes);
        } catch (const platform::EZipEntryDamaged&) {
            continue; // not extracted: the one before it stays
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadPackageSnapshot(const std::string& packagePath,
                                                             const PackageLimits& limits) {
    try {
        return readSnapshot(packagePath, limits);
    } catch (const platform::EZipError&) {
        throw EPackageUnreadable();
    } catch (const std::bad_alloc&) {
        // A stated size within the bounds that this machine cannot hold all the same.
        throw platform::EOutOfMemory();
    }
}

} // namespace previewer
