// Arbitrary bytes as a service answer: parse them, then read a GetPendingAssignmentsResponse
// from the document element. A conversion failure is an expected end; anything else that
// escapes, or any crash, is a fault.
#include "assignment_api/ATAssignment.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document document;
    if (!document.load_buffer(data, size, assignment::kRecordParseOptions)) {
        return 0;
    }
    try {
        const auto response = assignment::readRecord<assignment::GetPendingAssignmentsResponse>(
            document.document_element());
        // Writing what was read must work for every record that could be read.
        pugi::xml_document copy;
        assignment::writeRecord(copy, *response);
    } catch (const platform::EConvertError&) {
    }
    return 0;
}
