// A package's snapshot read in place: the tools read a .VPZ file where it lies, on a read-only
// share too, and write nothing beside it.
#pragma once

#include "platform/core/Errors.h"
#include "previewer/PackageExpander.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace previewer {

/// The package could not be read where an expansion of it would fail: what() is
/// kMsgExpandFailed.
class EPackageUnreadable : public platform::Exception {
public:
    EPackageUnreadable()
        : Exception(std::string(kMsgExpandFailed)) {}
};

/// The data of the snapshot entry that an expansion of the package would write as its snapshot
/// file (the last one of that name, damaged ones passed over), read into memory under the
/// expansion's bounds: no more entries than `limits.maxEntries`, and an entry that states more
/// than `limits.maxBytes` is refused before anything is allocated. Nothing is written anywhere.
///
/// Gives none when the package holds no such entry, or only damaged ones (the snapshot file
/// would then be missing). Throws EPackageUnreadable when the package is missing, is not a ZIP
/// file, has too many entries, or its snapshot entry is encrypted or holds more than it states.
std::optional<std::vector<std::uint8_t>> ReadPackageSnapshot(const std::string& packagePath,
                                                             const PackageLimits& limits = {});

} // namespace previewer
