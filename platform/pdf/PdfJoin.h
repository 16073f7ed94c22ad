// PDF documents joined into one: the pages of each in turn, as they are (their fonts, pictures
// and content streams copied, not redrawn), under the first document's information (title,
// creator, producer) and its PDF version.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The documents in `parts`, in order, as one PDF document. Fails with EReportError("Invalid
/// PDF document") when a part cannot be read, and when `parts` is empty.
std::string joinPdfDocuments(const std::vector<std::string_view>& parts);

} // namespace platform
