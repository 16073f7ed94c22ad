// The registration of every record class: type name, namespace and fields in XML order.
//
// An element's namespace is that of the class declaring the field, except for fields that
// refer to a global element of their own type, which take that type's namespace (the claim
// inside an assignment is the one such field that differs).
#include "assignment_api/AssignmentRecords.h"
#include "assignment_api/FieldTable.h"

namespace assignment {
namespace {

using fields::attribute;
using fields::element;
// Short names for the element entries below; attribute entries take neither, since attribute()
// passes XmlNamespace::none.
constexpr auto kApi = XmlNamespace::api;
constexpr auto kClaim = XmlNamespace::claim;

// Claim schema types.

constexpr FieldInfo kPhoneNumberFields[] = {
    attribute<&PhoneNumberType::type_>("type"),
    attribute<&PhoneNumberType::number>("number"),
    attribute<&PhoneNumberType::ext>("ext"),
};

// Each entry ties a member to its XML name. The compiler checks the member but not the string, so
// a misspelt name still builds and then no longer matches the XML. The two may differ, as type_
// and "type" do.
constexpr FieldInfo kAddressFields[] = {
    attribute<&AddressType::type_>("type"),
    element<&AddressType::address1>("address1", kClaim),
    element<&AddressType::address2>("address2", kClaim),
    element<&AddressType::address3>("address3", kClaim),
    element<&AddressType::address4>("address4", kClaim),
    element<&AddressType::city>("city", kClaim),
    element<&AddressType::state>("state", kClaim),
    element<&AddressType::zipCode>("zipCode", kClaim),
    element<&AddressType::countryCode>("countryCode", kClaim),
};

// A C++ name cannot hold a hyphen, so the member customer_num stands for "customer-num". Attribute
// names in these tables join words with hyphens, while element names such as "firstName" use
// capitals.
constexpr FieldInfo kAgencyFields[] = {
    attribute<&agency2::code>("code"),
    attribute<&agency2::subcode>("subcode"),
    attribute<&agency2::customer_num>("customer-num"),
};

// Serves two registrations below, ContactType and contact, so a field added here joins both. The
// accessors cast a record to the class that declares the members, so contact must keep that class
// as a base.
constexpr FieldInfo kContactFields[] = {
    attribute<&ContactType::type_>("type"),
    attribute<&ContactType::fcn_num>("fcn-num"),
    element<&ContactType::firstName>("firstName", kClaim),
    element<&ContactType::middleName>("middleName", kClaim),
    element<&ContactType::lastName>("lastName", kClaim),
    element<&ContactType::companyName>("companyName", kClaim),
    element<&ContactType::email>("email", kClaim),
    element<&ContactType::dob>("dob", kClaim),
    element<&ContactType::taxNum>("taxNum", kClaim),
    element<&ContactType::comments>("comments", kClaim),
    element<&ContactType::contactTime>("contactTime", kClaim),
    element<&ContactType::contactLocation>("contactLocation", kClaim),
    element<&ContactType::phone>("phone", kClaim),
    element<&ContactType::address>("address", kClaim),
    element<&ContactType::agency>("agency", kClaim),
};

constexpr FieldInfo kExcludeDamageFields[] = {
    attribute<&ExcludeDamageType::damage_type>("damage-type"),
};

constexpr FieldInfo kDeductibleFields[] = {
    attribute<&deductible::type_>("type"),
    attribute<&deductible::value>("value"),
};

// The member deductible shares its name with a record class. The qualified
// &CoverageType::deductible picks the member, and the member's type, not its name, decides whether
// the field is a value, a nested record or a list.
constexpr FieldInfo kCoverageFields[] = {
    attribute<&CoverageType::type_>("type"),
    element<&CoverageType::description>("description", kClaim),
    element<&CoverageType::limitAmount>("limitAmount", kClaim),
    element<&CoverageType::coinsurancePercent>("coinsurancePercent", kClaim),
    element<&CoverageType::deductible>("deductible", kClaim),
    element<&CoverageType::exclude>("exclude", kClaim),
};

constexpr FieldInfo kCommunityFields[] = {
    element<&community::name_>("name", kClaim),
    element<&community::description>("description", kClaim),
};

constexpr FieldInfo kElevationFields[] = {
    element<&elevation::baseFlood>("baseFlood", kClaim),
    element<&elevation::lowestFloor>("lowestFloor", kClaim),
    element<&elevation::difference>("difference", kClaim),
};

// Attributes stand ahead of the elements in every table that has both, as in XML, where they
// belong to the start tag and come before any child. Put a new entry in its own group, at the
// place it has in the XML.
constexpr FieldInfo kFloodFields[] = {
    attribute<&flood2::firm_type>("firm-type"),
    attribute<&flood2::elevated>("elevated"),
    attribute<&flood2::type_>("type"),
    attribute<&flood2::occupancy>("occupancy"),
    element<&flood2::constructionDate>("constructionDate", kClaim),
    element<&flood2::firmDate>("firmDate", kClaim),
    element<&flood2::floodZone>("floodZone", kClaim),
    element<&flood2::community>("community", kClaim),
    element<&flood2::elevation>("elevation", kClaim),
    element<&flood2::basementEnclosure>("basementEnclosure", kClaim),
    element<&flood2::buildingDesc>("buildingDesc", kClaim),
    element<&flood2::contentsDesc>("contentsDesc", kClaim),
    element<&flood2::condoCoverageType>("condoCoverageType", kClaim),
    element<&flood2::coverage>("coverage", kClaim),
};

constexpr FieldInfo kPropertyFields[] = {
    element<&property_3::deductible>("deductible", kClaim),
    element<&property_3::coinsurancePercent>("coinsurancePercent", kClaim),
    element<&property_3::coverage>("coverage", kClaim),
};

constexpr FieldInfo kTermFields[] = {
    element<&term::effectiveDate>("effectiveDate", kClaim),
    element<&term::expirationDate>("expirationDate", kClaim),
};

// The members name_ and property_ stand for the elements "name" and "property". No entry says
// whether a field is optional or repeats: that is read from the member's type, so turning a member
// into a List<T> changes its FieldInfo without an edit here.
constexpr FieldInfo kPolicyFields[] = {
    attribute<&policy::type_>("type"),
    attribute<&policy::policy_num>("policy-num"),
    attribute<&policy::naic>("naic"),
    attribute<&policy::non_waiver>("non-waiver"),
    element<&policy::name_>("name", kClaim),
    element<&policy::term>("term", kClaim),
    element<&policy::companyName>("companyName", kClaim),
    element<&policy::forms>("forms", kClaim),
    element<&policy::comments>("comments", kClaim),
    element<&policy::contact>("contact", kClaim),
    element<&policy::flood>("flood", kClaim),
    element<&policy::property_>("property", kClaim),
};

constexpr FieldInfo kPriorLossFields[] = {
    attribute<&priorLoss::status>("status"),
    attribute<&priorLoss::claim_filed>("claim-filed"),
    attribute<&priorLoss::repairs_completed>("repairs-completed"),
    element<&priorLoss::date>("date", kClaim),
    element<&priorLoss::amount>("amount", kClaim),
    element<&priorLoss::adjuster>("adjuster", kClaim),
    element<&priorLoss::notes>("notes", kClaim),
};

// Two record classes describe a loss. This one has nine fields, with its elements in kClaim; the
// class loss further down has only date and address, in kApi. A field added to one does not reach
// the other.
constexpr FieldInfo kLossTypeFields[] = {
    attribute<&LossType::type_>("type"),
    element<&LossType::description>("description", kClaim),
    element<&LossType::date>("date", kClaim),
    element<&LossType::time>("time", kClaim),
    element<&LossType::probableAmount>("probableAmount", kClaim),
    element<&LossType::reportedTo>("reportedTo", kClaim),
    element<&LossType::reportedBy>("reportedBy", kClaim),
    element<&LossType::comments>("comments", kClaim),
    element<&LossType::address>("address", kClaim),
};

// Shared by ClaimType and claim, whose registrations differ only in the type name and in the class
// the factory creates. The accessors work on a claim through the class that declares the members,
// so that base class has to stay.
constexpr FieldInfo kClaimFields[] = {
    attribute<&ClaimType::id>("id"),
    attribute<&ClaimType::claim_num>("claim-num"),
    attribute<&ClaimType::file_num>("file-num"),
    attribute<&ClaimType::fico_num>("fico-num"),
    attribute<&ClaimType::catastrophe_num>("catastrophe-num"),
    element<&ClaimType::receivedDate>("receivedDate", kClaim),
    element<&ClaimType::assignedDate>("assignedDate", kClaim),
    element<&ClaimType::contactedDate>("contactedDate", kClaim),
    element<&ClaimType::inspectedDate>("inspectedDate", kClaim),
    element<&ClaimType::closedDate>("closedDate", kClaim),
    element<&ClaimType::comments>("comments", kClaim),
    element<&ClaimType::loss>("loss", kClaim),
    element<&ClaimType::policy>("policy", kClaim),
    element<&ClaimType::contact>("contact", kClaim),
    element<&ClaimType::priorLoss>("priorLoss", kClaim),
    element<&ClaimType::lossNotice>("lossNotice", kClaim),
};

// Assignment API types.

constexpr FieldInfo kLossFields[] = {
    element<&loss::date>("date", kApi),
    element<&loss::address>("address", kApi),
};

// Repeats three attributes of kClaimFields and its loss and contact, but these two elements are in
// kApi here and in kClaim there. In XML the same local name in another namespace is a different
// element, so the entries are not interchangeable.
constexpr FieldInfo kClaimSummaryFields[] = {
    attribute<&claimSummary::claim_num>("claim-num"),
    attribute<&claimSummary::file_num>("file-num"),
    attribute<&claimSummary::catastrophe_num>("catastrophe-num"),
    element<&claimSummary::loss>("loss", kApi),
    element<&claimSummary::contact>("contact", kApi),
};

constexpr FieldInfo kAssignedByFields[] = {
    attribute<&assignedBy::id>("id"),
    element<&assignedBy::userName>("userName", kApi),
    element<&assignedBy::firstName>("firstName", kApi),
    element<&assignedBy::middleName>("middleName", kApi),
    element<&assignedBy::lastName>("lastName", kApi),
    element<&assignedBy::companyName>("companyName", kApi),
    element<&assignedBy::email>("email", kApi),
    element<&assignedBy::phone>("phone", kApi),
};

// Here assignment is the record class, not the namespace around it: the lookup of the name before
// :: starts inside the namespace and finds the class first.
constexpr FieldInfo kAssignmentFields[] = {
    attribute<&assignment::id>("id"),
    attribute<&assignment::type_>("type"),
    attribute<&assignment::status>("status"),
    element<&assignment::assignedDate>("assignedDate", kApi),
    element<&assignment::assignedBy>("assignedBy", kApi),
    element<&assignment::claimSummary>("claimSummary", kApi),
    element<&assignment::claim>("claim", kClaim),
};

// As all three fields are attributes, each needs a simple value type; changing one to a record or
// a list stops the build at the static_assert in attribute().
constexpr FieldInfo kAssignmentCountFields[] = {
    attribute<&assignmentCount::type_>("type"),
    attribute<&assignmentCount::status>("status"),
    attribute<&assignmentCount::count>("count"),
};

// An update names its assignment by id and carries a status and comments. The other fields of an
// assignment have no entry here, so they cannot be sent with it.
constexpr FieldInfo kAssignmentUpdateFields[] = {
    attribute<&AssignmentUpdateType::id>("id"),
    attribute<&AssignmentUpdateType::status>("status"),
    element<&AssignmentUpdateType::comments>("comments", kApi),
};

// Requests and responses.

constexpr FieldInfo kPendingAssignmentsFields[] = {
    element<&GetPendingAssignmentsResponse::assignment>("assignment", kApi),
};

constexpr FieldInfo kPendingCountFields[] = {
    element<&GetPendingAssignmentsCountResponse::assignmentCount>("assignmentCount", kApi),
};

// Request and response differ in content: the request holds assignmentUpdate, while the response
// holds assignment and has its own table, kUpdateResponseFields.
constexpr FieldInfo kUpdateRequestFields[] = {
    element<&UpdatePendingAssignmentsRequest::assignmentUpdate>("assignmentUpdate", kApi),
};

constexpr FieldInfo kUpdateResponseFields[] = {
    element<&UpdatePendingAssignmentsResponse::assignment>("assignment", kApi),
};

// The argument travels as an attribute of the request itself, not as a child element, so it has no
// namespace although the request type is registered in kApi.
constexpr FieldInfo kGetAssignmentRequestFields[] = {
    attribute<&GetAssignmentRequest::assignment_id>("assignment-id"),
};

// Name and namespace are the same as in kPendingAssignmentsFields and kUpdateResponseFields.
// Whether an answer can hold one assignment or several follows from each member's type.
constexpr FieldInfo kGetAssignmentResponseFields[] = {
    element<&GetAssignmentResponse::assignment>("assignment", kApi),
};

} // namespace

// Defines Class::typeInfo. The RecordInfo is a compile-time constant, so it is ready even while
// other static objects are being initialised, and each call returns the same object. Pass a table
// by name, or {} for a record without fields: the preprocessor would split a braced list at its
// commas. A class takes one line, as a second would define typeInfo twice.
#define VALMOR_REGISTER_RECORD(Class, typeName, ns, table)                                         \
    const RecordInfo& Class::typeInfo() {                                                          \
        static constexpr RecordInfo info = fields::record<Class>(typeName, ns, table);             \
        return info;                                                                               \
    }

// The string is the type name that RecordInfo carries: agency2, flood2 and property_3 are
// registered as "agency", "flood" and "property". Nothing checks that a table belongs to its
// class. A wrong one still builds, and its accessors would then cast records to a class they are
// not.
VALMOR_REGISTER_RECORD(PhoneNumberType, "PhoneNumberType", kClaim, kPhoneNumberFields)
VALMOR_REGISTER_RECORD(AddressType, "AddressType", kClaim, kAddressFields)
VALMOR_REGISTER_RECORD(agency2, "agency", kClaim, kAgencyFields)
VALMOR_REGISTER_RECORD(ContactType, "ContactType", kClaim, kContactFields)
VALMOR_REGISTER_RECORD(contact, "contact", kClaim, kContactFields)
VALMOR_REGISTER_RECORD(ExcludeDamageType, "ExcludeDamageType", kClaim, kExcludeDamageFields)
VALMOR_REGISTER_RECORD(deductible, "deductible", kClaim, kDeductibleFields)
VALMOR_REGISTER_RECORD(CoverageType, "CoverageType", kClaim, kCoverageFields)
VALMOR_REGISTER_RECORD(community, "community", kClaim, kCommunityFields)
VALMOR_REGISTER_RECORD(elevation, "elevation", kClaim, kElevationFields)
VALMOR_REGISTER_RECORD(flood2, "flood", kClaim, kFloodFields)
VALMOR_REGISTER_RECORD(property_3, "property", kClaim, kPropertyFields)
VALMOR_REGISTER_RECORD(term, "term", kClaim, kTermFields)
VALMOR_REGISTER_RECORD(policy, "policy", kClaim, kPolicyFields)
VALMOR_REGISTER_RECORD(priorLoss, "priorLoss", kClaim, kPriorLossFields)
VALMOR_REGISTER_RECORD(LossType, "LossType", kClaim, kLossTypeFields)
VALMOR_REGISTER_RECORD(ClaimType, "ClaimType", kClaim, kClaimFields)
VALMOR_REGISTER_RECORD(claim, "claim", kClaim, kClaimFields)

VALMOR_REGISTER_RECORD(loss, "loss", kApi, kLossFields)
VALMOR_REGISTER_RECORD(claimSummary, "claimSummary", kApi, kClaimSummaryFields)
VALMOR_REGISTER_RECORD(assignedBy, "assignedBy", kApi, kAssignedByFields)
VALMOR_REGISTER_RECORD(assignment, "assignment", kApi, kAssignmentFields)
VALMOR_REGISTER_RECORD(assignmentCount, "assignmentCount", kApi, kAssignmentCountFields)
VALMOR_REGISTER_RECORD(AssignmentUpdateType, "AssignmentUpdateType", kApi, kAssignmentUpdateFields)

VALMOR_REGISTER_RECORD(GetPendingAssignmentsRequest, "GetPendingAssignmentsRequest", kApi, {})
VALMOR_REGISTER_RECORD(GetPendingAssignmentsResponse, "GetPendingAssignmentsResponse", kApi,
                       kPendingAssignmentsFields)
VALMOR_REGISTER_RECORD(GetPendingAssignmentsCountRequest, "GetPendingAssignmentsCountRequest", kApi,
                       {})
VALMOR_REGISTER_RECORD(GetPendingAssignmentsCountResponse, "GetPendingAssignmentsCountResponse",
                       kApi, kPendingCountFields)
VALMOR_REGISTER_RECORD(UpdatePendingAssignmentsRequest, "UpdatePendingAssignmentsRequest", kApi,
                       kUpdateRequestFields)
VALMOR_REGISTER_RECORD(UpdatePendingAssignmentsResponse, "UpdatePendingAssignmentsResponse", kApi,
                       kUpdateResponseFields)
VALMOR_REGISTER_RECORD(GetAssignmentRequest, "GetAssignmentRequest", kApi,
                       kGetAssignmentRequestFields)
VALMOR_REGISTER_RECORD(GetAssignmentResponse, "GetAssignmentResponse", kApi,
                       kGetAssignmentResponseFields)

#undef VALMOR_REGISTER_RECORD

} // namespace assignment
