#include "tools/snaptool/SnapshotSource.h"

#include "platform/core/AnsiCase.h"
#include "previewer/PackageSnapshot.h"

namespace snaptool {

bool isPackage(const std::string& source) {
    constexpr std::string_view extension = ".VPZ";
    return source.size() >= extension.size() &&
           platform::equalsIgnoringAsciiCase(
               std::string_view(source).substr(source.size() - extension.size()), extension);
}

std::unique_ptr<platform::TMemoryStream> readPackage(const std::string& source) {
    std::optional<std::vector<std::uint8_t>> data = previewer::ReadPackageSnapshot(source);
    if (!data) {
        // What opening the missing snapshot file of an expansion would say.
        std::string message(snapshot::kMsgInputStreamError);
        message.replace(message.find("%s"), 2, previewer::SnapshotPathForPackage(source));
        throw platform::EFOpenError(message);
    }
    return std::make_unique<platform::TMemoryStream>(std::move(*data));
}

} // namespace snaptool
