#include "previewer/PackageExpander.h"

#include "platform/core/MessageBox.h"
#include "platform/zip/ZipArchive.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace previewer {

namespace {

namespace fs = std::filesystem;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

/// The file name an entry is written under, or none for an entry that is not a plain file at
/// the archive's top level. Archives made on Windows may separate folders with backslashes and
/// carry drive prefixes; such names are never top-level files, and taking their last part
/// instead could let a nested entry overwrite a top-level one, so they are passed over.
std::optional<std::string> topLevelFileName(const platform::TZipEntry& entry) {
    const std::string& name = entry.name;
    if (entry.directory || name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    if (name.find_first_of("/\\") != std::string::npos || name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        return std::nullopt;
    }
    return name;
}

bool expand(const std::string& packagePath) {
    const fs::path snapshotPath = SnapshotPathForPackage(packagePath);

    // A snapshot left from an earlier expansion must never be shown in place of the package's own.
    std::error_code error;
    if (fs::is_symlink(snapshotPath, error) || fs::exists(snapshotPath, error)) {
        if (!fs::remove(snapshotPath, error)) {
            return false;
        }
    }

    platform::TZipArchive archive(packagePath);
    const auto separator = packagePath.find_last_of('/');
    const fs::path baseFolder = separator == std::string::npos
                                    ? fs::path(".")
                                    : fs::path(packagePath.substr(0, separator + 1));
    const std::string snapshotName = snapshotPath.filename().string();

    for (const platform::TZipEntry& entry : archive.entries()) {
        const auto fileName = topLevelFileName(entry);
        if (!fileName) {
            continue;
        }
        // The package's snapshot is opened under the name derived from the package; an entry
        // that differs from it only in case is that snapshot (as it would be on a file system
        // that ignores case).
        const std::string written =
            equalsIgnoringCase(*fileName, snapshotName) ? snapshotName : *fileName;
        try {
            archive.extract(entry, baseFolder / written);
        } catch (const platform::EZipEntryDamaged&) {
            continue; // damaged entries are not extracted
        }
    }
    return true;
}

} // namespace

std::string SnapshotPathForPackage(const std::string& packagePath) {
    const std::size_t keep = packagePath.size() >= 4 ? packagePath.size() - 4 : 0;
    return packagePath.substr(0, keep) + ".VFP";
}

bool ExpandPackage(const std::string& packagePath) {
    bool expanded = false;
    try {
        expanded = expand(packagePath);
    } catch (const platform::EZipError&) {
        expanded = false;
    } catch (const fs::filesystem_error&) {
        expanded = false;
    }
    if (!expanded) {
        platform::showMessage(std::string(MsgExpandFailed), platform::MessageKind::Error,
                              platform::MessageButtons::Ok);
    }
    return expanded;
}

} // namespace previewer
