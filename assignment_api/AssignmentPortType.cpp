/*
 * Turns each typed call on the service into one SOAP exchange over a borrowed transport. An
 * operation hands its name and request to one shared template, which derives the action from the
 * registration, posts the request through a callback that writes it into the Body, and reads the
 * returned text into the response record. The registration is built on first use and shared by
 * every client object.
 */
#include "assignment_api/AssignmentPortType.h"

#include "assignment_api/AnswerReading.h"
#include "assignment_api/HTTPRIO.h"
#include "assignment_api/ServiceNamespaces.h"
#include "assignment_api/XmlMapping.h"

namespace assignment {
namespace {

class AssignmentPortTypeClient final : public AssignmentPortType {
public:
    explicit AssignmentPortTypeClient(THTTPRIO& client)
        : client_(client) {}

    std::unique_ptr<GetPendingAssignmentsResponse>
    GetPendingAssignments(const GetPendingAssignmentsRequest& body) override {
        // The name only serves to build the action, and the response type is chosen separately
        // beside it, so the two have to be changed together.
        return call<GetPendingAssignmentsResponse>("GetPendingAssignments", body);
    }
    std::unique_ptr<GetPendingAssignmentsCountResponse>
    GetPendingAssignmentsCount(const GetPendingAssignmentsCountRequest& body) override {
        return call<GetPendingAssignmentsCountResponse>("GetPendingAssignmentsCount", body);
    }
    std::unique_ptr<UpdatePendingAssignmentsResponse>
    UpdatePendingAssignments(const UpdatePendingAssignmentsRequest& body) override {
        return call<UpdatePendingAssignmentsResponse>("UpdatePendingAssignments", body);
    }
    std::unique_ptr<GetAssignmentResponse>
    GetAssignment(const GetAssignmentRequest& body) override {
        return call<GetAssignmentResponse>("GetAssignment", body);
    }

private:
    /// Literal use: the request itself is the Body's child and the answer's result element is
    /// the response itself; no element named after the operation wraps either.
    template <class Response>
    std::unique_ptr<Response> call(std::string_view operation, const TRemotable& request) {
        // The callback captures the request by reference, so it is valid only during this call,
        // while the caller's object is certain to exist. An exception from Post or from the
        // reading leaves through the operation unchanged.
        return readAnswer<Response>(
            client_.Post(soapActionFor(AssignmentPortTypeRegistration(), operation),
                         [&request](pugi::xml_node body) { writeRecord(body, request); }));
    }

    THTTPRIO& client_;
};

} // namespace

const TInvokableRegistration& AssignmentPortTypeRegistration() {
    // A function-local static is initialised once, even with several threads calling, so the
    // returned reference stays good for later calls.
    static const TInvokableRegistration registration{
        "AssignmentPortType",
        apiNamespace(),
        "UTF-8",
        apiNamespace() + "/%operationName%",
        TSOAPBindingStyle::bsDocument,
        TSOAPBindingUse::buLiteral,
        {{{"GetPendingAssignments", "body1", "body"},
          {"GetPendingAssignmentsCount", "body1", "body"},
          {"UpdatePendingAssignments", "body1", "body"},
          {"GetAssignment", "body1", "body"}}},
    };
    return registration;
}

std::string soapActionFor(const TInvokableRegistration& registration, std::string_view operation) {
    constexpr std::string_view kPlaceholder = "%operationName%";
    // Works on a copy, because the registration is shared and its placeholder must survive for the
    // next call.
    std::string action = registration.defaultSoapAction;
    // An action without the placeholder is returned as it stands. With the registration above,
    // GetAssignment gives the API namespace followed by "/GetAssignment".
    if (const auto at = action.find(kPlaceholder); at != std::string::npos) {
        action.replace(at, kPlaceholder.size(), operation);
    }
    return action;
}

std::unique_ptr<AssignmentPortType> GetAssignmentPortType(THTTPRIO& client) {
    return std::make_unique<AssignmentPortTypeClient>(client);
}

} // namespace assignment
