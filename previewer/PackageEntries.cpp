#include "previewer/PackageEntries.h"

#include "platform/core/AnsiCase.h"
#include "platform/zip/ZipArchive.h"

#include <cctype>

namespace previewer {

// Archives made on Windows may separate folders with backslashes and carry drive prefixes; such
// names are never top-level files, and taking their last part instead could let a nested entry
// overwrite a top-level one, so they are passed over.
std::optional<std::string> TopLevelFileName(const platform::TZipEntry& entry) {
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

bool IsSnapshotEntry(const platform::TZipEntry& entry, std::string_view snapshotName) {
    const auto fileName = TopLevelFileName(entry);
    return fileName && platform::equalsIgnoringAsciiCase(*fileName, snapshotName);
}

} // namespace previewer
