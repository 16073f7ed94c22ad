// The enumerations of the assignment service and their XML literals.
//
// Members are declared in the service's order: the first is the value of a new field. A member
// whose name had to differ from its XML literal (the literal is taken, or is a C++ keyword
// clash) carries the literal in its table; every other member is written by its name.
#pragma once

#include "assignment_api/ServiceNamespaces.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace assignment {

struct EnumMember {
    std::string_view name;
    std::string_view literal; ///< empty when the XML text is the name
    std::string_view xmlText() const { return literal.empty() ? name : literal; }
};

/// A registered enumeration: its type name, namespace and members in order.
struct EnumInfo {
    std::string_view typeName;
    XmlNamespace ns;
    std::span<const EnumMember> members;

    /// The member index for an XML text: literals exactly, then names ignoring letter case;
    /// the empty text is the first member. Throws "Invalid property element: %s" otherwise.
    std::size_t indexOf(std::string_view text) const;
};

// clang-format off
enum class ContactEnumType : std::uint8_t {
    PRIMARY_INSURED, SECOND_INSURED, THIRD_INSURED, CLAIMANT_INSURED, CONTACT_INSURED, CARRIER,
    PROCESSOR, SERVICER, FIRM, AGENCY, ADJUSTER, CONTRACTOR, PAYEE, MORTGAGEE, OTHER
};
enum class PhoneNumberEnumType : std::uint8_t {
    HOME, CELL, FAX, OTHER2, PAGER, TEMP, TEMP_FAX, WORK, WORK2, WORK_FAX
};
enum class AddressEnumType : std::uint8_t { PROPERTY_, HOME2, WORK3, MAILING, OTHER3 };
enum class CoverageEnumType : std::uint8_t { BUILDING, CONTENTS, USAGE, OTHER_STRUCTURES, OTHER4 };
enum class FirmType : std::uint8_t { PRE_FIRM, POST_FIRM };
enum class PolicyType : std::uint8_t {
    PROPERTY_HOME_OWNER, PROPERTY_ALLIED_LINE, PROPERTY_BUSINESS_OWNER, PROPERTY_FIRE,
    PROPERTY_MULTI_PERIL, PROPERTY_WIND, FLOOD_CONDO, FLOOD_DWELLING, FLOOD_GENERAL, RCBAP,
    ICC_DWELLING, ICC_GENERAL
};
enum class BuildingType : std::uint8_t {
    ONE_FLOOR, TWO_FLOORS, THREE_OR_MORE_FLOORS, SPLIT_LEVEL, TOWN_OR_ROW_HOUSE,
    MOBILE_HOME_ON_FOUNDATION, OTHER5
};
enum class DeductibleType : std::uint8_t { FLAT_RATE, PERCENTAGE };
enum class BasementEnclosureType : std::uint8_t { NONE, FINISHED, UNFINISHED, OTHER6 };
enum class OccupancyType : std::uint8_t {
    SINGLE_FAMILY, TWO_FOUR_FAMILY, CONDO, GENERAL_PROPERTY, H_R_CONDO, MOBILE, MULTI,
    NON_RESIDENTIAL, OTHER_RESIDENTIAL
};
enum class AssignmentStatus : std::uint8_t { WAITING, ACCEPTED, REJECTED };
enum class AssignmentType : std::uint8_t { ANY, FLOOD, ICC, PROPERTY_2 };
// clang-format on

// The registration of each enumeration, found by argument-dependent lookup on a value.
const EnumInfo& enumInfo(ContactEnumType);
const EnumInfo& enumInfo(PhoneNumberEnumType);
const EnumInfo& enumInfo(AddressEnumType);
const EnumInfo& enumInfo(CoverageEnumType);
const EnumInfo& enumInfo(FirmType);
const EnumInfo& enumInfo(PolicyType);
const EnumInfo& enumInfo(BuildingType);
const EnumInfo& enumInfo(DeductibleType);
const EnumInfo& enumInfo(BasementEnclosureType);
const EnumInfo& enumInfo(OccupancyType);
const EnumInfo& enumInfo(AssignmentStatus);
const EnumInfo& enumInfo(AssignmentType);

template <class E>
concept ServiceEnumeration = std::is_enum_v<E> && requires(E e) {
    { enumInfo(e) } -> std::same_as<const EnumInfo&>;
};

/// The XML text of a member.
template <ServiceEnumeration E>
std::string_view toXml(E value) {
    return enumInfo(value).members[static_cast<std::size_t>(value)].xmlText();
}

/// The member an XML text names (rules of EnumInfo::indexOf).
template <ServiceEnumeration E>
E enumFromXml(std::string_view text) {
    return static_cast<E>(enumInfo(E{}).indexOf(text));
}

} // namespace assignment
