#include "assignment_api/Enumerations.h"

#include "assignment_api/ValueText.h"
#include "assignment_api/XmlMapping.h"
#include "platform/core/AnsiCase.h"

namespace assignment {
namespace {

constexpr XmlNamespace API = XmlNamespace::api;
constexpr XmlNamespace CLAIM = XmlNamespace::claim;

// clang-format off
constexpr EnumMember contactMembers[] = {
    {"PRIMARY_INSURED", {}}, {"SECOND_INSURED", {}}, {"THIRD_INSURED", {}},
    {"CLAIMANT_INSURED", {}}, {"CONTACT_INSURED", {}}, {"CARRIER", {}}, {"PROCESSOR", {}},
    {"SERVICER", {}}, {"FIRM", {}}, {"AGENCY", {}}, {"ADJUSTER", {}}, {"CONTRACTOR", {}},
    {"PAYEE", {}}, {"MORTGAGEE", {}}, {"OTHER", {}},
};
constexpr EnumMember phoneNumberMembers[] = {
    {"HOME", {}}, {"CELL", {}}, {"FAX", {}}, {"OTHER2", "OTHER"}, {"PAGER", {}}, {"TEMP", {}},
    {"TEMP_FAX", {}}, {"WORK", {}}, {"WORK2", {}}, {"WORK_FAX", {}},
};
constexpr EnumMember addressMembers[] = {
    {"PROPERTY_", "PROPERTY"}, {"HOME2", "HOME"}, {"WORK3", "WORK"}, {"MAILING", {}},
    {"OTHER3", "OTHER"},
};
constexpr EnumMember coverageMembers[] = {
    {"BUILDING", {}}, {"CONTENTS", {}}, {"USAGE", {}}, {"OTHER_STRUCTURES", {}},
    {"OTHER4", "OTHER"},
};
constexpr EnumMember firmMembers[] = {{"PRE_FIRM", {}}, {"POST_FIRM", {}}};
constexpr EnumMember policyMembers[] = {
    {"PROPERTY_HOME_OWNER", {}}, {"PROPERTY_ALLIED_LINE", {}}, {"PROPERTY_BUSINESS_OWNER", {}},
    {"PROPERTY_FIRE", {}}, {"PROPERTY_MULTI_PERIL", {}}, {"PROPERTY_WIND", {}},
    {"FLOOD_CONDO", {}}, {"FLOOD_DWELLING", {}}, {"FLOOD_GENERAL", {}}, {"RCBAP", {}},
    {"ICC_DWELLING", {}}, {"ICC_GENERAL", {}},
};
constexpr EnumMember buildingMembers[] = {
    {"ONE_FLOOR", {}}, {"TWO_FLOORS", {}}, {"THREE_OR_MORE_FLOORS", {}}, {"SPLIT_LEVEL", {}},
    {"TOWN_OR_ROW_HOUSE", {}}, {"MOBILE_HOME_ON_FOUNDATION", {}}, {"OTHER5", "OTHER"},
};
constexpr EnumMember deductibleMembers[] = {{"FLAT_RATE", {}}, {"PERCENTAGE", {}}};
constexpr EnumMember basementMembers[] = {
    {"NONE", {}}, {"FINISHED", {}}, {"UNFINISHED", {}}, {"OTHER6", "OTHER"},
};
constexpr EnumMember occupancyMembers[] = {
    {"SINGLE_FAMILY", {}}, {"TWO_FOUR_FAMILY", {}}, {"CONDO", {}}, {"GENERAL_PROPERTY", {}},
    {"H_R_CONDO", {}}, {"MOBILE", {}}, {"MULTI", {}}, {"NON_RESIDENTIAL", {}},
    {"OTHER_RESIDENTIAL", {}},
};
constexpr EnumMember statusMembers[] = {{"WAITING", {}}, {"ACCEPTED", {}}, {"REJECTED", {}}};
constexpr EnumMember typeMembers[] = {{"ANY", {}}, {"FLOOD", {}}, {"ICC", {}}, {"PROPERTY_2", "PROPERTY"}};
// clang-format on

constexpr EnumInfo contactInfo{"ContactEnumType", CLAIM, contactMembers};
constexpr EnumInfo phoneNumberInfo{"PhoneNumberEnumType", CLAIM, phoneNumberMembers};
constexpr EnumInfo addressInfo{"AddressEnumType", CLAIM, addressMembers};
constexpr EnumInfo coverageInfo{"CoverageEnumType", CLAIM, coverageMembers};
constexpr EnumInfo firmInfo{"FirmType", CLAIM, firmMembers};
constexpr EnumInfo policyInfo{"PolicyType", CLAIM, policyMembers};
constexpr EnumInfo buildingInfo{"BuildingType", CLAIM, buildingMembers};
constexpr EnumInfo deductibleInfo{"DeductibleType", CLAIM, deductibleMembers};
constexpr EnumInfo basementInfo{"BasementEnclosureType", CLAIM, basementMembers};
constexpr EnumInfo occupancyInfo{"OccupancyType", CLAIM, occupancyMembers};
constexpr EnumInfo statusInfo{"AssignmentStatus", API, statusMembers};
constexpr EnumInfo typeInfo{"AssignmentType", API, typeMembers};

} // namespace

std::size_t EnumInfo::indexOf(std::string_view text) const {
    if (text.empty()) {
        return 0;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!members[i].literal.empty() && members[i].literal == text) {
            return i;
        }
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (platform::equalsIgnoringAsciiCase(members[i].name, text)) {
            return i;
        }
    }
    throw EPropertyElementError(text);
}

const EnumInfo& enumInfo(ContactEnumType) {
    return contactInfo;
}
const EnumInfo& enumInfo(PhoneNumberEnumType) {
    return phoneNumberInfo;
}
const EnumInfo& enumInfo(AddressEnumType) {
    return addressInfo;
}
const EnumInfo& enumInfo(CoverageEnumType) {
    return coverageInfo;
}
const EnumInfo& enumInfo(FirmType) {
    return firmInfo;
}
const EnumInfo& enumInfo(PolicyType) {
    return policyInfo;
}
const EnumInfo& enumInfo(BuildingType) {
    return buildingInfo;
}
const EnumInfo& enumInfo(DeductibleType) {
    return deductibleInfo;
}
const EnumInfo& enumInfo(BasementEnclosureType) {
    return basementInfo;
}
const EnumInfo& enumInfo(OccupancyType) {
    return occupancyInfo;
}
const EnumInfo& enumInfo(AssignmentStatus) {
    return statusInfo;
}
const EnumInfo& enumInfo(AssignmentType) {
    return typeInfo;
}

} // namespace assignment
