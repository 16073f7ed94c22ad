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
using fields::record;
constexpr auto API = XmlNamespace::api;
constexpr auto CLAIM = XmlNamespace::claim;

// Claim schema types.

constexpr FieldInfo phoneNumberFields[] = {
    attribute<&PhoneNumberType::type_>("type"),
    attribute<&PhoneNumberType::number>("number"),
    attribute<&PhoneNumberType::ext>("ext"),
};

constexpr FieldInfo addressFields[] = {
    attribute<&AddressType::type_>("type"),
    element<&AddressType::address1>("address1", CLAIM),
    element<&AddressType::address2>("address2", CLAIM),
    element<&AddressType::address3>("address3", CLAIM),
    element<&AddressType::address4>("address4", CLAIM),
    element<&AddressType::city>("city", CLAIM),
    element<&AddressType::state>("state", CLAIM),
    element<&AddressType::zipCode>("zipCode", CLAIM),
    element<&AddressType::countryCode>("countryCode", CLAIM),
};

constexpr FieldInfo agencyFields[] = {
    attribute<&agency2::code>("code"),
    attribute<&agency2::subcode>("subcode"),
    attribute<&agency2::customer_num>("customer-num"),
};

constexpr FieldInfo contactFields[] = {
    attribute<&ContactType::type_>("type"),
    attribute<&ContactType::fcn_num>("fcn-num"),
    element<&ContactType::firstName>("firstName", CLAIM),
    element<&ContactType::middleName>("middleName", CLAIM),
    element<&ContactType::lastName>("lastName", CLAIM),
    element<&ContactType::companyName>("companyName", CLAIM),
    element<&ContactType::email>("email", CLAIM),
    element<&ContactType::dob>("dob", CLAIM),
    element<&ContactType::taxNum>("taxNum", CLAIM),
    element<&ContactType::comments>("comments", CLAIM),
    element<&ContactType::contactTime>("contactTime", CLAIM),
    element<&ContactType::contactLocation>("contactLocation", CLAIM),
    element<&ContactType::phone>("phone", CLAIM),
    element<&ContactType::address>("address", CLAIM),
    element<&ContactType::agency>("agency", CLAIM),
};

constexpr FieldInfo excludeDamageFields[] = {
    attribute<&ExcludeDamageType::damage_type>("damage-type"),
};

constexpr FieldInfo deductibleFields[] = {
    attribute<&deductible::type_>("type"),
    attribute<&deductible::value>("value"),
};

constexpr FieldInfo coverageFields[] = {
    attribute<&CoverageType::type_>("type"),
    element<&CoverageType::description>("description", CLAIM),
    element<&CoverageType::limitAmount>("limitAmount", CLAIM),
    element<&CoverageType::coinsurancePercent>("coinsurancePercent", CLAIM),
    element<&CoverageType::deductible>("deductible", CLAIM),
    element<&CoverageType::exclude>("exclude", CLAIM),
};

constexpr FieldInfo communityFields[] = {
    element<&community::name_>("name", CLAIM),
    element<&community::description>("description", CLAIM),
};

constexpr FieldInfo elevationFields[] = {
    element<&elevation::baseFlood>("baseFlood", CLAIM),
    element<&elevation::lowestFloor>("lowestFloor", CLAIM),
    element<&elevation::difference>("difference", CLAIM),
};

constexpr FieldInfo floodFields[] = {
    attribute<&flood2::firm_type>("firm-type"),
    attribute<&flood2::elevated>("elevated"),
    attribute<&flood2::type_>("type"),
    attribute<&flood2::occupancy>("occupancy"),
    element<&flood2::constructionDate>("constructionDate", CLAIM),
    element<&flood2::firmDate>("firmDate", CLAIM),
    element<&flood2::floodZone>("floodZone", CLAIM),
    element<&flood2::community>("community", CLAIM),
    element<&flood2::elevation>("elevation", CLAIM),
    element<&flood2::basementEnclosure>("basementEnclosure", CLAIM),
    element<&flood2::buildingDesc>("buildingDesc", CLAIM),
    element<&flood2::contentsDesc>("contentsDesc", CLAIM),
    element<&flood2::condoCoverageType>("condoCoverageType", CLAIM),
    element<&flood2::coverage>("coverage", CLAIM),
};

constexpr FieldInfo propertyFields[] = {
    element<&property_3::deductible>("deductible", CLAIM),
    element<&property_3::coinsurancePercent>("coinsurancePercent", CLAIM),
    element<&property_3::coverage>("coverage", CLAIM),
};

constexpr FieldInfo termFields[] = {
    element<&term::effectiveDate>("effectiveDate", CLAIM),
    element<&term::expirationDate>("expirationDate", CLAIM),
};

constexpr FieldInfo policyFields[] = {
    attribute<&policy::type_>("type"),
    attribute<&policy::policy_num>("policy-num"),
    attribute<&policy::naic>("naic"),
    attribute<&policy::non_waiver>("non-waiver"),
    element<&policy::name_>("name", CLAIM),
    element<&policy::term>("term", CLAIM),
    element<&policy::companyName>("companyName", CLAIM),
    element<&policy::forms>("forms", CLAIM),
    element<&policy::comments>("comments", CLAIM),
    element<&policy::contact>("contact", CLAIM),
    element<&policy::flood>("flood", CLAIM),
    element<&policy::property_>("property", CLAIM),
};

constexpr FieldInfo priorLossFields[] = {
    attribute<&priorLoss::status>("status"),
    attribute<&priorLoss::claim_filed>("claim-filed"),
    attribute<&priorLoss::repairs_completed>("repairs-completed"),
    element<&priorLoss::date>("date", CLAIM),
    element<&priorLoss::amount>("amount", CLAIM),
    element<&priorLoss::adjuster>("adjuster", CLAIM),
    element<&priorLoss::notes>("notes", CLAIM),
};

constexpr FieldInfo lossTypeFields[] = {
    attribute<&LossType::type_>("type"),
    element<&LossType::description>("description", CLAIM),
    element<&LossType::date>("date", CLAIM),
    element<&LossType::time>("time", CLAIM),
    element<&LossType::probableAmount>("probableAmount", CLAIM),
    element<&LossType::reportedTo>("reportedTo", CLAIM),
    element<&LossType::reportedBy>("reportedBy", CLAIM),
    element<&LossType::comments>("comments", CLAIM),
    element<&LossType::address>("address", CLAIM),
};

constexpr FieldInfo claimFields[] = {
    attribute<&ClaimType::id>("id"),
    attribute<&ClaimType::claim_num>("claim-num"),
    attribute<&ClaimType::file_num>("file-num"),
    attribute<&ClaimType::fico_num>("fico-num"),
    attribute<&ClaimType::catastrophe_num>("catastrophe-num"),
    element<&ClaimType::receivedDate>("receivedDate", CLAIM),
    element<&ClaimType::assignedDate>("assignedDate", CLAIM),
    element<&ClaimType::contactedDate>("contactedDate", CLAIM),
    element<&ClaimType::inspectedDate>("inspectedDate", CLAIM),
    element<&ClaimType::closedDate>("closedDate", CLAIM),
    element<&ClaimType::comments>("comments", CLAIM),
    element<&ClaimType::loss>("loss", CLAIM),
    element<&ClaimType::policy>("policy", CLAIM),
    element<&ClaimType::contact>("contact", CLAIM),
    element<&ClaimType::priorLoss>("priorLoss", CLAIM),
    element<&ClaimType::lossNotice>("lossNotice", CLAIM),
};

// Assignment API types.

constexpr FieldInfo lossFields[] = {
    element<&loss::date>("date", API),
    element<&loss::address>("address", API),
};

constexpr FieldInfo claimSummaryFields[] = {
    attribute<&claimSummary::claim_num>("claim-num"),
    attribute<&claimSummary::file_num>("file-num"),
    attribute<&claimSummary::catastrophe_num>("catastrophe-num"),
    element<&claimSummary::loss>("loss", API),
    element<&claimSummary::contact>("contact", API),
};

constexpr FieldInfo assignedByFields[] = {
    attribute<&assignedBy::id>("id"),
    element<&assignedBy::userName>("userName", API),
    element<&assignedBy::firstName>("firstName", API),
    element<&assignedBy::middleName>("middleName", API),
    element<&assignedBy::lastName>("lastName", API),
    element<&assignedBy::companyName>("companyName", API),
    element<&assignedBy::email>("email", API),
    element<&assignedBy::phone>("phone", API),
};

constexpr FieldInfo assignmentFields[] = {
    attribute<&assignment::id>("id"),
    attribute<&assignment::type_>("type"),
    attribute<&assignment::status>("status"),
    element<&assignment::assignedDate>("assignedDate", API),
    element<&assignment::assignedBy>("assignedBy", API),
    element<&assignment::claimSummary>("claimSummary", API),
    element<&assignment::claim>("claim", CLAIM),
};

constexpr FieldInfo assignmentCountFields[] = {
    attribute<&assignmentCount::type_>("type"),
    attribute<&assignmentCount::status>("status"),
    attribute<&assignmentCount::count>("count"),
};

constexpr FieldInfo assignmentUpdateFields[] = {
    attribute<&AssignmentUpdateType::id>("id"),
    attribute<&AssignmentUpdateType::status>("status"),
    element<&AssignmentUpdateType::comments>("comments", API),
};

// Requests and responses.

constexpr FieldInfo pendingAssignmentsFields[] = {
    element<&GetPendingAssignmentsResponse::assignment>("assignment", API),
};

constexpr FieldInfo pendingCountFields[] = {
    element<&GetPendingAssignmentsCountResponse::assignmentCount>("assignmentCount", API),
};

constexpr FieldInfo updateRequestFields[] = {
    element<&UpdatePendingAssignmentsRequest::assignmentUpdate>("assignmentUpdate", API),
};

constexpr FieldInfo updateResponseFields[] = {
    element<&UpdatePendingAssignmentsResponse::assignment>("assignment", API),
};

constexpr FieldInfo getAssignmentRequestFields[] = {
    attribute<&GetAssignmentRequest::assignment_id>("assignment-id"),
};

constexpr FieldInfo getAssignmentResponseFields[] = {
    element<&GetAssignmentResponse::assignment>("assignment", API),
};

} // namespace

#define VALMOR_REGISTER_RECORD(Class, typeName, ns, table)                                         \
    const RecordInfo& Class::typeInfo() {                                                          \
        static constexpr RecordInfo info = fields::record<Class>(typeName, ns, table);             \
        return info;                                                                               \
    }

VALMOR_REGISTER_RECORD(PhoneNumberType, "PhoneNumberType", CLAIM, phoneNumberFields)
VALMOR_REGISTER_RECORD(AddressType, "AddressType", CLAIM, addressFields)
VALMOR_REGISTER_RECORD(agency2, "agency", CLAIM, agencyFields)
VALMOR_REGISTER_RECORD(ContactType, "ContactType", CLAIM, contactFields)
VALMOR_REGISTER_RECORD(contact, "contact", CLAIM, contactFields)
VALMOR_REGISTER_RECORD(ExcludeDamageType, "ExcludeDamageType", CLAIM, excludeDamageFields)
VALMOR_REGISTER_RECORD(deductible, "deductible", CLAIM, deductibleFields)
VALMOR_REGISTER_RECORD(CoverageType, "CoverageType", CLAIM, coverageFields)
VALMOR_REGISTER_RECORD(community, "community", CLAIM, communityFields)
VALMOR_REGISTER_RECORD(elevation, "elevation", CLAIM, elevationFields)
VALMOR_REGISTER_RECORD(flood2, "flood", CLAIM, floodFields)
VALMOR_REGISTER_RECORD(property_3, "property", CLAIM, propertyFields)
VALMOR_REGISTER_RECORD(term, "term", CLAIM, termFields)
VALMOR_REGISTER_RECORD(policy, "policy", CLAIM, policyFields)
VALMOR_REGISTER_RECORD(priorLoss, "priorLoss", CLAIM, priorLossFields)
VALMOR_REGISTER_RECORD(LossType, "LossType", CLAIM, lossTypeFields)
VALMOR_REGISTER_RECORD(ClaimType, "ClaimType", CLAIM, claimFields)
VALMOR_REGISTER_RECORD(claim, "claim", CLAIM, claimFields)

VALMOR_REGISTER_RECORD(loss, "loss", API, lossFields)
VALMOR_REGISTER_RECORD(claimSummary, "claimSummary", API, claimSummaryFields)
VALMOR_REGISTER_RECORD(assignedBy, "assignedBy", API, assignedByFields)
VALMOR_REGISTER_RECORD(assignment, "assignment", API, assignmentFields)
VALMOR_REGISTER_RECORD(assignmentCount, "assignmentCount", API, assignmentCountFields)
VALMOR_REGISTER_RECORD(AssignmentUpdateType, "AssignmentUpdateType", API, assignmentUpdateFields)

VALMOR_REGISTER_RECORD(GetPendingAssignmentsRequest, "GetPendingAssignmentsRequest", API, {})
VALMOR_REGISTER_RECORD(GetPendingAssignmentsResponse, "GetPendingAssignmentsResponse", API,
                       pendingAssignmentsFields)
VALMOR_REGISTER_RECORD(GetPendingAssignmentsCountRequest, "GetPendingAssignmentsCountRequest", API,
                       {})
VALMOR_REGISTER_RECORD(GetPendingAssignmentsCountResponse, "GetPendingAssignmentsCountResponse",
                       API, pendingCountFields)
VALMOR_REGISTER_RECORD(UpdatePendingAssignmentsRequest, "UpdatePendingAssignmentsRequest", API,
                       updateRequestFields)
VALMOR_REGISTER_RECORD(UpdatePendingAssignmentsResponse, "UpdatePendingAssignmentsResponse", API,
                       updateResponseFields)
VALMOR_REGISTER_RECORD(GetAssignmentRequest, "GetAssignmentRequest", API,
                       getAssignmentRequestFields)
VALMOR_REGISTER_RECORD(GetAssignmentResponse, "GetAssignmentResponse", API,
                       getAssignmentResponseFields)

#undef VALMOR_REGISTER_RECORD

} // namespace assignment
