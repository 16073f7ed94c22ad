// Arbitrary bytes as a GetPendingAssignments answer, read record by record and read whole:
// whenever the record-by-record reading gives an answer, the whole reading must give the same
// records. A difference, or a whole reading that fails where the parts succeeded, is a fault.
#include "assignment_api/ATAssignment.h"
#include "assignment_api/AnswerReading.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto& response = assignment::GetPendingAssignmentsResponse::typeInfo();
    const auto inParts = assignment::readAnswerInParts(text, response);
    if (!inParts) {
        return 0;
    }
    std::string whole;
    try {
        whole = written(assignment::readAnswerWhole(text, response).get());
    } catch (...) {
        std::abort(); // read in parts, yet the whole answer fails
    }
    if (whole != written(inParts->get())) {
        std::abort();
    }
    return 0;
}
