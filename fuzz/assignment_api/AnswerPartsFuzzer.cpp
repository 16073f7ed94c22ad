// Arbitrary bytes as a GetPendingAssignments answer, read in one streaming pass and read as one
// tree: the two must agree. Where the streaming pass reads records, the tree must read the same
// ones; where it fails for any reason but a text that is not well-formed, the tree must fail
// with the same message. Only the streaming pass judges well-formedness strictly (the tree's
// parser lets some faults through), so its syntax failures are the one difference allowed.
// Any failure that is no platform::Exception, or any crash, is a fault as well. A text declared
// in a Windows code page is read by the streaming pass alone.
#include "assignment_api/ATAssignment.h"
#include "assignment_api/AnswerReading.h"
#include "assignment_api/XmlEventReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

std::string written(const assignment::TRemotable* record) {
    if (record == nullptr) {
        return "(null)";
    }
    pugi::xml_document document;
    assignment::writeRecord(document, *record);
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return out.str();
}

/// The records read, or the failure's message after a mark no record text holds.
template <class Read>
std::string outcomeOf(Read&& read) {
    try {
        return written(read().get());
    } catch (const assignment::EXmlSyntaxError&) {
        throw;
    } catch (const platform::Exception& failure) {
        return std::string("\x01"
                           "failed: ") +
               failure.what();
    }
}

/// Whether the XML declaration of `text` names a Windows code page. The tree's parser reads such
/// a text as UTF-8, while the streaming pass decodes it, so the two need not agree on it.
bool declaresWindowsCodePage(const std::string& text) {
    if (text.rfind("<?xml", 0) != 0) {
        return false;
    }
    const std::string declaration = text.substr(0, text.find("?>"));
    return declaration.find("1252") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto& response = assignment::GetPendingAssignmentsResponse::typeInfo();
    std::string streamed;
    try {
        streamed = outcomeOf([&] { return assignment::readAnswer(text, response); });
    } catch (const assignment::EXmlSyntaxError&) {
        return 0;
    }
    if (declaresWindowsCodePage(text)) {
        return 0;
    }
    if (outcomeOf([&] { return assignment::readAnswerWhole(text, response); }) != streamed) {
        std::abort();
    }
    return 0;
}
