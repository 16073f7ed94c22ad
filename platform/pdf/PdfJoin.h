// PDF documents joined into one: the pages of each in turn, as they are (their fonts, pictures
// and content streams copied, not redrawn), under the first document's information (title,
// creator, producer) and its PDF version. A picture the documents share is kept once.
//
// The joining lives in a module of its own, loaded on first use: the PDF library and what it
// brings would otherwise load with every run of the program that links this.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Whether the joining module is there (installed with the program, or in its build tree).
bool canJoinPdfDocuments();

/// The documents in `parts`, in order, as one PDF document given to `write` piece by piece as
/// it is made, so that the whole is never held in memory. Fails with EReportError("Invalid
/// PDF document") when a part cannot be read or there is none, with EOutOfMemory, and with
/// EReportError("PDF documents cannot be joined here") without the module; `write` may have
/// been given the beginning of the document then, which is to be dropped.
void joinPdfDocuments(const std::vector<std::string_view>& parts,
                      const std::function<void(std::string_view)>& write);

/// The same, the whole document in memory.
std::string joinPdfDocuments(const std::vector<std::string_view>& parts);

} // namespace platform
