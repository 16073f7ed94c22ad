// Writing records: presence flags decide what is written, namespaces are declared where they
// change, null records and values become xsi:nil elements.
#include "tests/assignment_api/RecordXml.h"

#include <gtest/gtest.h>

namespace {

using namespace assignment;
using record_tests::withNamespaces;
using record_tests::written;

TEST(RecordWrite, OptionalFieldsAreWrittenOnlyOnceAssigned) {
    // id and status are required and appear with their initial values, while comments is optional
    // and stays out until it is assigned.
    AssignmentUpdateType update;
    EXPECT_FALSE(update.comments.specified());
    pugi::xml_document document;
    EXPECT_EQ(
        record_tests::compact(writeRecord(document, update, "assignmentUpdate", apiNamespace())),
        withNamespaces(R"(<assignmentUpdate xmlns="{API}" id="0" status="WAITING"/>)"));

    // Assigning an empty string still counts as assigning: the flag is set and an empty element is
    // written, so presence does not depend on the content.
    update.comments = "";
    EXPECT_TRUE(update.comments.specified());
    pugi::xml_document again;
    EXPECT_EQ(
        record_tests::compact(writeRecord(again, update, "assignmentUpdate", apiNamespace())),
        withNamespaces(
            R"(<assignmentUpdate xmlns="{API}" id="0" status="WAITING"><comments/></assignmentUpdate>)"));
}

TEST(RecordWrite, RequestsAreNamedByTheirRegistration) {
    GetAssignmentRequest request;
    request.assignment_id = 42;
    // No name or namespace is passed here, so both come from the type's registration. The field's
    // own XML name is registered too: assignment_id is written as "assignment-id".
    EXPECT_EQ(written(request),
              withNamespaces(R"(<GetAssignmentRequest xmlns="{API}" assignment-id="42"/>)"));
    EXPECT_EQ(written(GetPendingAssignmentsRequest()),
              withNamespaces(R"(<GetPendingAssignmentsRequest xmlns="{API}"/>)"));

    UpdatePendingAssignmentsRequest updates;
    // add() creates an item inside the list and returns a reference to it, so fields set through
    // that reference show up in the output. The first item keeps the initial status WAITING, and
    // neither repeats xmlns because both inherit it from the request.
    updates.assignmentUpdate.add().id = 7;
    auto& rejected = updates.assignmentUpdate.add();
    rejected.id = -8;
    rejected.status = AssignmentStatus::REJECTED;
    rejected.comments = "duplicate";
    EXPECT_EQ(
        written(updates),
        withNamespaces(
            R"(<UpdatePendingAssignmentsRequest xmlns="{API}">)"
            R"(<assignmentUpdate id="7" status="WAITING"/>)"
            R"(<assignmentUpdate id="-8" status="REJECTED"><comments>duplicate</comments></assignmentUpdate>)"
            R"(</UpdatePendingAssignmentsRequest>)"));
}

TEST(RecordWrite, ConstructionLeavesEveryFieldEmptyAndWrappersLiteral) {
    // Required fields are written even when empty; null records become nil elements.
    EXPECT_EQ(written(PhoneNumberType()),
              withNamespaces(R"(<PhoneNumberType xmlns="{CLAIM}" type="HOME" number=""/>)"));
    // The four required elements are written empty, while the optional type attribute is left out
    // because nothing was assigned to it.
    EXPECT_EQ(
        written(AddressType()),
        withNamespaces(
            R"(<AddressType xmlns="{CLAIM}"><address1/><city/><state/><zipCode/></AddressType>)"));
    EXPECT_EQ(written(assignmentCount()),
              withNamespaces(
                  R"(<assignmentCount xmlns="{API}" type="ANY" status="WAITING" count="0"/>)"));

    // The option is set by the constructors of the request and response wrappers, and a plain data
    // record such as assignment does not have it.
    EXPECT_TRUE(GetPendingAssignmentsResponse().hasOption(xoLiteralParam));
    EXPECT_TRUE(GetAssignmentRequest().hasOption(xoLiteralParam));
    EXPECT_FALSE(::assignment::assignment().hasOption(xoLiteralParam));
}

TEST(RecordWrite, NullRecordsAndValuesAreNilElementsAndNullAttributesAreLeftOut) {
    // No xsi prefix in scope: the nil element declares it for itself.
    EXPECT_EQ(
        written(loss()),
        withNamespaces(
            R"(<loss xmlns="{API}">)"
            R"(<date xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true"/>)"
            R"(<address xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true"/>)"
            R"(</loss>)"));
    // A null value is left out when its field is an attribute, because xsi:nil can mark just
    // elements. The type attribute is not null and is written with its initial value.
    EXPECT_EQ(written(deductible()),
              withNamespaces(R"(<deductible xmlns="{CLAIM}" type="FLAT_RATE"/>)"));

    // A prefix bound further up is used, whatever it is called.
    pugi::xml_document document;
    // The record is written below this element, so the writer has to search the ancestors for a
    // prefix bound to the schema-instance namespace. It finds "i" and adds no declaration of its
    // own.
    auto body = document.append_child("Body");
    body.append_attribute("xmlns:i") = "http://www.w3.org/2001/XMLSchema-instance";
    term period;
    // Just one of the two dates is set, so the output shows a value and a nil element side by
    // side.
    period.effectiveDate = TXSDate::fromXS("2024-01-01");
    EXPECT_EQ(record_tests::compact(writeRecord(body, period)),
              withNamespaces(R"(<term xmlns="{CLAIM}"><effectiveDate>2024-01-01</effectiveDate>)"
                             R"(<expirationDate i:nil="true"/></term>)"));
}

TEST(RecordWrite, ClaimIsInTheClaimNamespaceBesideTheSummaryInTheApiNamespace) {
    ::assignment::assignment job;
    job.assignedDate = TXSDateTime::fromXS("2024-03-01T08:30:00Z");
    job.assignedBy = std::make_unique<assignedBy>();
    job.assignedBy->phone = std::make_unique<PhoneNumberType>();
    auto summary = std::make_unique<claimSummary>();
    summary->contact = std::make_unique<ContactType>();
    summary->contact->lastName = "Smith";
    summary->loss = std::make_unique<loss>();
    summary->loss->date = TXSDate::fromXS("2024-02-28");
    summary->loss->address = std::make_unique<AddressType>();
    // The summary is filled before the move, since the local pointer is empty afterwards; the same
    // goes for the claim below.
    job.claimSummary = std::move(summary);
    auto claimRecord = std::make_unique<claim>();
    claimRecord->comments = "c";
    claimRecord->policy = std::make_unique<policy>();
    claimRecord->policy->term = std::make_unique<term>();
    job.claim = std::move(claimRecord);

    pugi::xml_document document;
    const auto element = writeRecord(document, job);
    const auto summaryElement = element.child("claimSummary");
    const auto claimElement = element.child("claim");
    // attribute() returns an empty handle when nothing is found, so these checks state that no
    // namespace is declared at that element.
    EXPECT_FALSE(summaryElement.attribute("xmlns")) << "inherits the API namespace";
    // The claim switches the default namespace once, and its comments, policy and term inherit it
    // without a declaration of their own.
    EXPECT_STREQ(claimElement.attribute("xmlns").value(), claimNamespace().c_str());
    EXPECT_FALSE(claimElement.child("comments").attribute("xmlns"));
    EXPECT_FALSE(claimElement.child("policy").child("term").attribute("xmlns"));

    // The contact element belongs to the summary (API); its own fields are claim schema ones.
    const auto contactElement = summaryElement.child("contact");
    // An element takes its namespace from the type that declares the field, and its children from
    // their own type. The switch to the claim namespace therefore comes one level lower, at
    // lastName and not at contact.
    EXPECT_FALSE(contactElement.attribute("xmlns"));
    EXPECT_STREQ(contactElement.child("lastName").attribute("xmlns").value(),
                 claimNamespace().c_str());
    // city was not set, but it is a required field and is written empty, which gives the check an
    // element to look at.
    EXPECT_STREQ(
        summaryElement.child("loss").child("address").child("city").attribute("xmlns").value(),
        claimNamespace().c_str());
    // The phone has nothing but attributes, and attributes without a prefix belong to no
    // namespace, so nothing has to be declared here.
    EXPECT_EQ(record_tests::compact(element.child("assignedBy").child("phone")),
              R"(<phone type="HOME" number=""/>)");
}

TEST(RecordWrite, ABodyChildUndeclaresAnInheritedDefaultNamespaceWhenItHasNone) {
    pugi::xml_document document;
    auto body = document.append_child("Body");
    body.append_attribute("xmlns") = "urn:other";
    // The name and namespace given here replace the registered ones. Without xmlns="" the element
    // would silently fall into "urn:other", the default namespace of its parent.
    EXPECT_EQ(record_tests::compact(writeRecord(body, GetPendingAssignmentsRequest(), "Plain", "")),
              R"(<Plain xmlns=""/>)");
    // The wanted namespace is already the default in scope, so no declaration is written.
    EXPECT_EQ(record_tests::compact(
                  writeRecord(body, GetPendingAssignmentsRequest(), "Same", "urn:other")),
              R"(<Same/>)");
}

TEST(RecordFields, AssigningSetsThePresenceFlagAndListsOwnTheirItems) {
    ContactType person;
    EXPECT_FALSE(person.type_.specified());
    EXPECT_EQ(person.type_.value(), ContactEnumType::PRIMARY_INSURED);
    // This is the value the field returned before, yet the assignment still sets the flag: it
    // records that a value was assigned, not that it changed.
    person.type_ = ContactEnumType::PRIMARY_INSURED;
    EXPECT_TRUE(person.type_.specified());

    EXPECT_FALSE(person.phone.specified());
    // The items are held by unique_ptr, so the vector has to be moved into the field, which then
    // owns the phones.
    List<PhoneNumberType>::Items phones;
    phones.push_back(std::make_unique<PhoneNumberType>());
    phones.back()->number = "1";
    person.phone = std::move(phones);
    EXPECT_TRUE(person.phone.specified());
    // This is an ASSERT because the next line reads item 0, which must not happen on an empty
    // list.
    ASSERT_EQ(person.phone.size(), 1u);
    EXPECT_EQ(person.phone[0].number, "1");

    // An empty list that was assigned writes nothing either.
    person.address = List<AddressType>::Items();
    // The flag and the output part ways here: the list counts as specified but leaves no trace in
    // the XML, so a reader of that XML would find it unspecified.
    EXPECT_TRUE(person.address.specified());
    EXPECT_EQ(written(person),
              withNamespaces(R"(<ContactType xmlns="{CLAIM}" type="PRIMARY_INSURED">)"
                             R"(<phone type="HOME" number="1"/></ContactType>)"));
}

} // namespace
