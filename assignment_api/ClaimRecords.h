// The records of the claim schema namespace: a claim with its policy, loss, contacts,
// addresses, coverages and flood details. Fields are declared in their XML order.
//
// Names of nested record types are written fully qualified (::assignment::X) because many
// fields share their type's name (policy.term is a ::assignment::term).
#pragma once

#include "assignment_api/Enumerations.h"
#include "assignment_api/Remotable.h"
#include "assignment_api/XSValues.h"

#include <cstdint>
#include <memory>
#include <string>

namespace assignment {

// The type and number are plain members with no state for "not given"; only the extension can be
// recorded as missing.
class PhoneNumberType : public TRegistered<PhoneNumberType> {
public:
    static const RecordInfo& typeInfo();

    // The braces give a new record the zero value; without them the member could hold an
    // indeterminate one.
    PhoneNumberEnumType type_{};
    std::string number;
    Optional<std::string> ext;
};

// Serves a contact's addresses, the full claim's loss and the claim summary's loss, so a change
// here reaches all three.
class AddressType : public TRegistered<AddressType> {
public:
    static const RecordInfo& typeInfo();

    // Unlike a phone number's type, this one may be missing, so test for it before using the
    // value.
    Optional<AddressEnumType> type_;
    std::string address1;
    Optional<std::string> address2;
    Optional<std::string> address3;
    Optional<std::string> address4;
    std::string city;
    std::string state;
    std::string zipCode;
    Optional<std::string> countryCode;
};

/// Registered as "agency".
class agency2 : public TRegistered<agency2> {
public:
    static const RecordInfo& typeInfo();

    // All three fields are optional, so an agency can be present with none of them filled.
    Optional<std::string> code;
    Optional<std::string> subcode;
    Optional<std::string> customer_num;
};

// Every single-valued field is optional, the names included, so code that shows a contact must
// cope with one that has neither a person's name nor a company's.
class ContactType : public TRegistered<ContactType> {
public:
    static const RecordInfo& typeInfo();

    Optional<ContactEnumType> type_;
    Optional<std::string> fcn_num;
    Optional<std::string> firstName;
    Optional<std::string> middleName;
    Optional<std::string> lastName;
    Optional<std::string> companyName;
    Optional<std::string> email;
    Optional<TXSDate> dob;
    Optional<std::string> taxNum;
    Optional<std::string> comments;
    Optional<std::string> contactTime;
    Optional<std::string> contactLocation;
    // Phones and addresses can repeat. Each phone carries its own type, while an address may come
    // without one.
    List<::assignment::PhoneNumberType> phone;
    List<::assignment::AddressType> address;
    Optional<std::unique_ptr<::assignment::agency2>> agency;
};

/// Exactly the fields of ContactType, registered as a type of its own.
class contact : public TRegistered<contact, ContactType> {
public:
    // Declared again so that contact::typeInfo() yields this type's own description and not that
    // of ContactType.
    static const RecordInfo& typeInfo();
};

// A record around one string, because a coverage keeps a list of these as its exclusions.
class ExcludeDamageType : public TRegistered<ExcludeDamageType> {
public:
    static const RecordInfo& typeInfo();

    std::string damage_type;
};

// The value means nothing without the type beside it: 5 is a flat amount under FLAT_RATE and a
// share under PERCENTAGE.
class deductible : public TRegistered<deductible> {
public:
    static const RecordInfo& typeInfo();

    DeductibleType type_{};
    TXSDecimal value;
};

// Used by both the flood and the property part of a policy, so a field added here appears in both.
class CoverageType : public TRegistered<CoverageType> {
public:
    static const RecordInfo& typeInfo();

    CoverageEnumType type_{};
    Optional<std::string> description;
    TXSDecimal limitAmount;
    Optional<TXSDecimal> coinsurancePercent;
    // The Optional records whether a deductible was given, and the pointer inside it makes this
    // record the owner.
    Optional<std::unique_ptr<::assignment::deductible>> deductible;
    List<::assignment::ExcludeDamageType> exclude;
};

// Both strings start empty, and an empty one cannot be told from one that was never filled.
class community : public TRegistered<community> {
public:
    static const RecordInfo& typeInfo();

    std::string name_;
    std::string description;
};

class elevation : public TRegistered<elevation> {
public:
    static const RecordInfo& typeInfo();

    // Being optional keeps an elevation of 0 apart from no elevation at all.
    Optional<std::int32_t> baseFlood;
    Optional<std::int32_t> lowestFloor;
    // Text in its own right: nothing in this record derives it from the two numbers above.
    Optional<std::string> difference;
};

/// Registered as "flood".
class flood2 : public TRegistered<flood2> {
public:
    static const RecordInfo& typeInfo();

    Optional<FirmType> firm_type;
    // Three states are possible: yes, no and not given. Test for presence first, since a missing
    // answer is not the same as false.
    Optional<bool> elevated;
    Optional<BuildingType> type_;
    Optional<OccupancyType> occupancy;
    // These two dates are plain members, so the record cannot mark them as missing the way it can
    // its optional fields.
    TXSDate constructionDate;
    TXSDate firmDate;
    std::string floodZone;
    Optional<std::unique_ptr<::assignment::community>> community;
    Optional<std::unique_ptr<::assignment::elevation>> elevation;
    Optional<BasementEnclosureType> basementEnclosure;
    Optional<std::string> buildingDesc;
    Optional<std::string> contentsDesc;
    // Free text and not an enumeration, so no member table limits what it may hold.
    Optional<std::string> condoCoverageType;
    List<::assignment::CoverageType> coverage;
};

/// Registered as "property".
class property_3 : public TRegistered<property_3> {
public:
    static const RecordInfo& typeInfo();

    // A bare pointer, null until it is filled and without the Optional that CoverageType puts
    // around its deductible. Check it before use.
    std::unique_ptr<::assignment::deductible> deductible;
    Optional<TXSDecimal> coinsurancePercent;
    List<::assignment::CoverageType> coverage;
};

class term : public TRegistered<term> {
public:
    static const RecordInfo& typeInfo();

    TXSDate effectiveDate;
    TXSDate expirationDate;
};

// The flood and property parts are optional independently of each other and of type_. Look at the
// part itself, not at the type, to learn whether it is there.
class policy : public TRegistered<policy> {
public:
    static const RecordInfo& typeInfo();

    PolicyType type_{};
    std::string policy_num;
    Optional<std::string> naic;
    Optional<bool> non_waiver;
    std::string name_;
    std::unique_ptr<::assignment::term> term;
    Optional<std::string> companyName;
    Optional<std::string> forms;
    Optional<std::string> comments;
    // These are contact records, while ClaimType lists ContactType; the fields agree but the
    // registered types differ.
    List<::assignment::contact> contact;
    Optional<std::unique_ptr<::assignment::flood2>> flood;
    Optional<std::unique_ptr<::assignment::property_3>> property_;
};

class priorLoss : public TRegistered<priorLoss> {
public:
    static const RecordInfo& typeInfo();

    // Free text, unrelated to the AssignmentStatus enumeration.
    Optional<std::string> status;
    Optional<bool> claim_filed;
    Optional<bool> repairs_completed;
    TXSDate date;
    TXSDecimal amount;
    std::string adjuster;
    std::string notes;
};

class LossType : public TRegistered<LossType> {
public:
    static const RecordInfo& typeInfo();

    // A string here, where a policy or a deductible has an enumerated type.
    std::string type_;
    Optional<std::string> description;
    TXSDate date;
    // Kept apart from the date, so a loss can have a known day and no known hour.
    Optional<TXSTime> time;
    Optional<TXSDecimal> probableAmount;
    Optional<std::string> reportedTo;
    Optional<std::string> reportedBy;
    Optional<std::string> comments;
    std::unique_ptr<::assignment::AddressType> address;
};

// The top of the claim records. It owns its policy and loss through unique pointers, so a claim
// can be handed on by moving but not by plain copying.
class ClaimType : public TRegistered<ClaimType> {
public:
    static const RecordInfo& typeInfo();

    Optional<std::int64_t> id;
    Optional<std::string> claim_num;
    Optional<std::string> file_num;
    Optional<std::string> fico_num;
    Optional<std::string> catastrophe_num;
    // The five dates are optional one by one; a later step may be dated while an earlier one is
    // not.
    Optional<TXSDate> receivedDate;
    Optional<TXSDate> assignedDate;
    Optional<TXSDate> contactedDate;
    Optional<TXSDate> inspectedDate;
    Optional<TXSDate> closedDate;
    Optional<std::string> comments;
    Optional<std::unique_ptr<::assignment::LossType>> loss;
    // Not wrapped in Optional, unlike the loss above it, but still null until a policy is
    // assigned.
    std::unique_ptr<::assignment::policy> policy;
    List<::assignment::ContactType> contact;
    List<::assignment::priorLoss> priorLoss;
    Optional<TBase64Binary> lossNotice;
};

/// Exactly the fields of ClaimType, registered as a type of its own.
class claim : public TRegistered<claim, ClaimType> {
public:
    // Gives the type its own description; the claim field of an assignment holds this type and not
    // ClaimType.
    static const RecordInfo& typeInfo();
};

} // namespace assignment
