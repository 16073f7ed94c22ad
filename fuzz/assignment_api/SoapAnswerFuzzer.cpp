// Arbitrary bytes as the body of a service answer: the envelope rules, faults and the result
// pick, then the response read from the result. Every failure must be a platform::Exception
// with a message; anything else that escapes, or any crash, is a fault.
#include "assignment_api/ATAssignment.h"
#include "assignment_api/SoapEnvelope.h"
#include "platform/core/Errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto answer =
            assignment::parseAnswerEnvelope(std::string(reinterpret_cast<const char*>(data), size));
        if (answer->result) {
            assignment::takeRecord<assignment::GetPendingAssignmentsResponse>(answer->result);
        }
    } catch (const platform::Exception&) {
    }
    return 0;
}
