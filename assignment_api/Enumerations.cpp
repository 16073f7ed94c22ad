/*
 * Holds constant tables that tie each enumeration of the service to its XML type name, its
 * namespace and the texts of its members. A caller passes a value to enumInfo, where its type
 * alone selects the table, and indexOf then turns a text into a row number of that table. Since
 * the row number is all that comes back, the order of the rows carries meaning: moving or
 * inserting a row changes what the numbers after it stand for.
 */
#include "assignment_api/Enumerations.h"

#include "assignment_api/ValueText.h"
#include "assignment_api/XmlMapping.h"
#include "platform/core/AnsiCase.h"

namespace assignment {
namespace {

constexpr XmlNamespace kApi = XmlNamespace::api;
constexpr XmlNamespace kClaim = XmlNamespace::claim;

// clang-format off
constexpr EnumMember kContactMembers[] = {
    {"PRIMARY_INSURED", {}}, {"SECOND_INSURED", {}}, {"THIRD_INSURED", {}},
    {"CLAIMANT_INSURED", {}}, {"CONTACT_INSURED", {}}, {"CARRIER", {}}, {"PROCESSOR", {}},
    {"SERVICER", {}}, {"FIRM", {}}, {"AGENCY", {}}, {"ADJUSTER", {}}, {"CONTRACTOR", {}},
    {"PAYEE", {}}, {"MORTGAGEE", {}}, {"OTHER", {}},
};
// The second string is the text to match where it differs from the name, so "OTHER" finds the row
// named OTHER2. Empty braces mean that the name itself is the text.
constexpr EnumMember kPhoneNumberMembers[] = {
    {"HOME", {}}, {"CELL", {}}, {"FAX", {}}, {"OTHER2", "OTHER"}, {"PAGER", {}}, {"TEMP", {}},
    {"TEMP_FAX", {}}, {"WORK", {}}, {"WORK2", {}}, {"WORK_FAX", {}},
};
// Here "HOME" gives row 1 through its literal, while among the phone numbers the same text gives
// row 0 through its name.
constexpr EnumMember kAddressMembers[] = {
    {"PROPERTY_", "PROPERTY"}, {"HOME2", "HOME"}, {"WORK3", "WORK"}, {"MAILING", {}},
    {"OTHER3", "OTHER"},
};
constexpr EnumMember kCoverageMembers[] = {
    {"BUILDING", {}}, {"CONTENTS", {}}, {"USAGE", {}}, {"OTHER_STRUCTURES", {}},
    {"OTHER4", "OTHER"},
};
constexpr EnumMember kFirmMembers[] = {{"PRE_FIRM", {}}, {"POST_FIRM", {}}};
// No row has a literal, so policy texts are matched by name alone, and "rcbap" gives row 9 just as
// "RCBAP" does.
constexpr EnumMember kPolicyMembers[] = {
    {"PROPERTY_HOME_OWNER", {}}, {"PROPERTY_ALLIED_LINE", {}}, {"PROPERTY_BUSINESS_OWNER", {}},
    {"PROPERTY_FIRE", {}}, {"PROPERTY_MULTI_PERIL", {}}, {"PROPERTY_WIND", {}},
    {"FLOOD_CONDO", {}}, {"FLOOD_DWELLING", {}}, {"FLOOD_GENERAL", {}}, {"RCBAP", {}},
    {"ICC_DWELLING", {}}, {"ICC_GENERAL", {}},
};
constexpr EnumMember kBuildingMembers[] = {
    {"ONE_FLOOR", {}}, {"TWO_FLOORS", {}}, {"THREE_OR_MORE_FLOORS", {}}, {"SPLIT_LEVEL", {}},
    {"TOWN_OR_ROW_HOUSE", {}}, {"MOBILE_HOME_ON_FOUNDATION", {}}, {"OTHER5", "OTHER"},
};
constexpr EnumMember kDeductibleMembers[] = {{"FLAT_RATE", {}}, {"PERCENTAGE", {}}};
// NONE is a member like the others and differs from a flood record whose basementEnclosure is
// missing.
constexpr EnumMember kBasementMembers[] = {
    {"NONE", {}}, {"FINISHED", {}}, {"UNFINISHED", {}}, {"OTHER6", "OTHER"},
};
constexpr EnumMember kOccupancyMembers[] = {
    {"SINGLE_FAMILY", {}}, {"TWO_FOUR_FAMILY", {}}, {"CONDO", {}}, {"GENERAL_PROPERTY", {}},
    {"H_R_CONDO", {}}, {"MOBILE", {}}, {"MULTI", {}}, {"NON_RESIDENTIAL", {}},
    {"OTHER_RESIDENTIAL", {}},
};
// WAITING has to stay first as long as an empty status is to read as waiting, because empty text
// gives row 0.
constexpr EnumMember kStatusMembers[] = {{"WAITING", {}}, {"ACCEPTED", {}}, {"REJECTED", {}}};
constexpr EnumMember kTypeMembers[] = {{"ANY", {}}, {"FLOOD", {}}, {"ICC", {}}, {"PROPERTY_2", "PROPERTY"}};
// clang-format on

constexpr EnumInfo kContactInfo{"ContactEnumType", kClaim, kContactMembers};
constexpr EnumInfo kPhoneNumberInfo{"PhoneNumberEnumType", kClaim, kPhoneNumberMembers};
constexpr EnumInfo kAddressInfo{"AddressEnumType", kClaim, kAddressMembers};
constexpr EnumInfo kCoverageInfo{"CoverageEnumType", kClaim, kCoverageMembers};
constexpr EnumInfo kFirmInfo{"FirmType", kClaim, kFirmMembers};
constexpr EnumInfo kPolicyInfo{"PolicyType", kClaim, kPolicyMembers};
constexpr EnumInfo kBuildingInfo{"BuildingType", kClaim, kBuildingMembers};
constexpr EnumInfo kDeductibleInfo{"DeductibleType", kClaim, kDeductibleMembers};
constexpr EnumInfo kBasementInfo{"BasementEnclosureType", kClaim, kBasementMembers};
constexpr EnumInfo kOccupancyInfo{"OccupancyType", kClaim, kOccupancyMembers};
// The two enumerations of the assignments themselves belong to the API namespace, unlike the ten
// above.
constexpr EnumInfo kStatusInfo{"AssignmentStatus", kApi, kStatusMembers};
constexpr EnumInfo kTypeInfo{"AssignmentType", kApi, kTypeMembers};

} // namespace

std::size_t EnumInfo::indexOf(std::string_view text) const {
    // Empty text is not an error: it selects the first member, such as ANY for an assignment type.
    if (text.empty()) {
        return 0;
    }
    // Literals are tried before names and must match exactly, case included. "OTHER" among the
    // phone numbers gives 3 here.
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!members[i].literal.empty() && members[i].literal == text) {
            return i;
        }
    }
    // Names are compared without regard to ASCII case, and rows that have a literal take part too:
    // "pager" gives 4, and "other2" gives 3.
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (platform::equalsIgnoringAsciiCase(members[i].name, text)) {
            return i;
        }
    }
    // Text that fits no row fails the lookup instead of falling back to a default, and the
    // exception is built from that text.
    throw EPropertyElementError(text);
}

// The parameter is unnamed because only its type counts: overload resolution picks the table. A
// new enumeration needs its member table, its EnumInfo and an overload here. The reference
// returned points to a constant that lasts as long as the program.
const EnumInfo& enumInfo(ContactEnumType) {
    return kContactInfo;
}
const EnumInfo& enumInfo(PhoneNumberEnumType) {
    return kPhoneNumberInfo;
}
const EnumInfo& enumInfo(AddressEnumType) {
    return kAddressInfo;
}
const EnumInfo& enumInfo(CoverageEnumType) {
    return kCoverageInfo;
}
const EnumInfo& enumInfo(FirmType) {
    return kFirmInfo;
}
const EnumInfo& enumInfo(PolicyType) {
    return kPolicyInfo;
}
const EnumInfo& enumInfo(BuildingType) {
    return kBuildingInfo;
}
const EnumInfo& enumInfo(DeductibleType) {
    return kDeductibleInfo;
}
const EnumInfo& enumInfo(BasementEnclosureType) {
    return kBasementInfo;
}
const EnumInfo& enumInfo(OccupancyType) {
    return kOccupancyInfo;
}
const EnumInfo& enumInfo(AssignmentStatus) {
    return kStatusInfo;
}
const EnumInfo& enumInfo(AssignmentType) {
    return kTypeInfo;
}

} // namespace assignment
