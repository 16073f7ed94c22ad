// The assignment service's port type: its four operations and how they are bound to SOAP.
#pragma once

#include "assignment_api/AssignmentRecords.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace assignment {

class THTTPRIO;

enum class TSOAPBindingStyle { bsDocument, bsRPC };
enum class TSOAPBindingUse { buLiteral, buEncoded };

/// How an invokable interface is bound to SOAP: fixed once and shared by every call.
struct TInvokableRegistration {
    struct ParameterName {
        std::string_view operation;
        std::string_view internalName;
        std::string_view externalName; ///< no parameter name travels in document/literal style
    };

    std::string_view interfaceName;
    std::string targetNamespace;
    std::string_view encoding;
    /// "%operationName%" in it stands for the operation called.
    std::string defaultSoapAction;
    TSOAPBindingStyle style;
    TSOAPBindingUse use;
    std::array<ParameterName, 4> parameterNames;
};

const TInvokableRegistration& AssignmentPortTypeRegistration();

/// The action sent with `operation`: the default action with its first "%operationName%"
/// replaced by the operation's name.
std::string soapActionFor(const TInvokableRegistration& registration, std::string_view operation);

/// The operations of the service. Each takes a request the caller keeps owning and returns a
/// response the caller owns, or null when the answer carried no response object. Failures
/// throw platform::Exception (ERemotableException for a SOAP fault).
class AssignmentPortType {
public:
    virtual ~AssignmentPortType() = default;

    virtual std::unique_ptr<GetPendingAssignmentsResponse>
    GetPendingAssignments(const GetPendingAssignmentsRequest& body) = 0;
    virtual std::unique_ptr<GetPendingAssignmentsCountResponse>
    GetPendingAssignmentsCount(const GetPendingAssignmentsCountRequest& body) = 0;
    virtual std::unique_ptr<UpdatePendingAssignmentsResponse>
    UpdatePendingAssignments(const UpdatePendingAssignmentsRequest& body) = 0;
    virtual std::unique_ptr<GetAssignmentResponse>
    GetAssignment(const GetAssignmentRequest& body) = 0;
};

/// The AssignmentPortType view of `client`, which must outlive it. Each call uses the URL
/// and credentials the client holds at that moment.
std::unique_ptr<AssignmentPortType> GetAssignmentPortType(THTTPRIO& client);

} // namespace assignment
