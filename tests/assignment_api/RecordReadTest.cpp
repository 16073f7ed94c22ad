// Reading records: fields are found by local name in any namespace, in document order; what
// matches no field is ignored; xsi:nil leaves a record null; bad texts fail with their message.
#include "tests/assignment_api/RecordXml.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace assignment;
using record_tests::read;

std::vector<std::int64_t> idsOf(const GetPendingAssignmentsResponse& response) {
    std::vector<std::int64_t> ids;
    for (const auto& item : response.assignment) {
        ids.push_back(item->id);
    }
    return ids;
}

TEST(RecordRead, ListItemsAreCollectedInDocumentOrderInAnyNamespace) {
    // The item with id 98 sits inside an element that matches no field, so it shows that the
    // search looks at direct children and not at deeper levels. Stray text and comments between
    // items are passed over.
    const auto response = read<GetPendingAssignmentsResponse>(R"(
        <r:GetPendingAssignmentsResponse xmlns:r="{API}" xmlns:o="urn:other">
          <r:assignment id="1"/>
          <unrelated id="99"><assignment id="98"/></unrelated>
          text between
          <o:assignment id="2"/>
          <!-- a comment -->
          <assignment id="3"/>
        </r:GetPendingAssignmentsResponse>)");
    EXPECT_EQ(idsOf(*response), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(response->assignment.specified());

    const auto empty = read<GetPendingAssignmentsResponse>("<GetPendingAssignmentsResponse/>");
    EXPECT_TRUE(empty->assignment.empty());
    // With no matching child the list is not just empty but also unspecified, the state that a
    // freshly built record has.
    EXPECT_FALSE(empty->assignment.specified());
}

TEST(RecordRead, ElementFieldsTakeTheFirstChildOfTheirExactLocalName) {
    // Names are compared with their case, for attributes as well as elements: "ID" does not
    // replace "id", and "UserName" is skipped in favour of the prefixed "userName", whose prefix
    // plays no part. Later duplicates are ignored and do not overwrite the first.
    const auto by = read<assignedBy>(R"(
        <assignedBy id="5" ID="6" xmlns:x="urn:x">
          <UserName>wrong case</UserName>
          <x:userName>first</x:userName>
          <userName>second</userName>
          <phone number="1"/>
          <phone number="2"/>
        </assignedBy>)");
    EXPECT_EQ(by->id, 5);
    EXPECT_EQ(by->userName, "first");
    ASSERT_TRUE(by->phone);
    EXPECT_EQ(by->phone->number, "1");
    EXPECT_EQ(by->email, "") << "a missing required field is no error";
}

TEST(RecordRead, NilLeavesARecordOrValueNullAndUnassigned) {
    // The nil attribute is recognised by its namespace and not by its prefix, hence the second
    // prefix "i" bound to the same address. Both "true" and "1" count as nil.
    const auto job = read<::assignment::assignment>(R"(
        <assignment xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
                    xmlns:i="http://www.w3.org/2001/XMLSchema-instance">
          <assignedDate xsi:nil="true"/>
          <assignedBy i:nil="1"><userName>ignored</userName></assignedBy>
          <claimSummary xsi:nil="true"/>
          <claim nil="true"/>
        </assignment>)");
    EXPECT_TRUE(job->assignedDate.isNull());
    // Nil wins over content: the userName inside the element does not bring a record into being.
    EXPECT_FALSE(job->assignedBy);
    // A nil element leaves the field unspecified, just as if the element were missing, so reading
    // does not tell the two apart.
    EXPECT_FALSE(job->claimSummary.specified());
    EXPECT_FALSE(job->claimSummary.value());
    // An unprefixed "nil" is an ordinary attribute, not the schema-instance one.
    EXPECT_TRUE(job->claim.specified());
    EXPECT_TRUE(job->claim.value());
}

TEST(RecordRead, AnAgencyWithoutAttributesHasNoPresenceFlags) {
    // The empty element still creates an agency record, and the flags inside it tell which
    // attributes were present. The missing type attribute of the contact itself is likewise
    // unspecified, although its value() would return a default.
    const auto person = read<ContactType>(R"(<contact><agency/></contact>)");
    ASSERT_TRUE(person->agency.specified());
    const auto& agency = *person->agency.value();
    EXPECT_FALSE(agency.code.specified());
    EXPECT_FALSE(agency.subcode.specified());
    EXPECT_FALSE(agency.customer_num.specified());
    EXPECT_FALSE(person->type_.specified());
}

TEST(RecordRead, TextIsTakenAsWritten) {
    const auto person = read<ContactType>(
        "<contact><firstName>   </firstName><lastName>a<!--x-->b<![CDATA[<c>]]></lastName>"
        "<comments>&lt;&amp;&#x41;</comments><email/></contact>");
    // Text made up of blanks alone is kept; a parser with default options would drop it as layout
    // between elements.
    EXPECT_EQ(person->firstName.value(), "   ");
    // The comment and the CDATA section split this text into three nodes, "a", "b" and "<c>",
    // which are joined in order. Reading just the first node would give "a".
    EXPECT_EQ(person->lastName.value(), "ab<c>");
    EXPECT_EQ(person->comments.value(), "<&A");
    // An empty element is present with an empty value, which differs from a missing one.
    EXPECT_TRUE(person->email.specified());
    EXPECT_EQ(person->email.value(), "");
}

TEST(RecordRead, EntitiesDeclaredInADocumentTypeAreNeitherExpandedNorFetched) {
    testing_support::TempDir dir;
    // The file really exists, so a reader that fetched external entities would find "top secret"
    // and fail the check on email.
    const auto secret = dir.write("secret.txt", std::string("top secret"));
    const auto by = read<assignedBy>(
        "<!DOCTYPE assignedBy [<!ENTITY word \"expanded\">"
        "<!ENTITY file SYSTEM \"file://" +
        secret.string() +
        "\">]>"
        "<assignedBy><userName>&word;</userName><email>&file;</email></assignedBy>");
    // References to declared entities stay as literal text, name and all, while the predefined
    // ones and character references are decoded, as the test before this one shows.
    EXPECT_EQ(by->userName, "&word;");
    EXPECT_EQ(by->email, "&file;");
}

struct EnumCase {
    const char* text;
    int member; // -1: the read fails
};

class AssignmentTypeText : public testing::TestWithParam<EnumCase> {};

// The literal is compared exactly, and just when none fits is the member's name tried without
// regard to case. The expected members are given as numbers because a name and its literal can
// differ.
TEST_P(AssignmentTypeText, ReadsByLiteralThenByNameIgnoringCase) {
    const auto& c = GetParam();
    const std::string xml = std::string(R"(<assignment type=")") + c.text + R"("/>)";
    if (c.member < 0) {
        EXPECT_THROW(read<::assignment::assignment>(xml), EPropertyElementError);
    } else {
        EXPECT_EQ(read<::assignment::assignment>(xml)->type_,
                  static_cast<AssignmentType>(c.member));
    }
}

// "PROPERTY" is the literal of member 3, and "property_2" reaches the same member by name.
// Lower-case "property" fails both ways: the literal needs its exact case, and the name is longer.
// An empty text gives member 0, and the trailing blank in "FLOOD " is not trimmed.
INSTANTIATE_TEST_SUITE_P(Literals, AssignmentTypeText,
                         testing::Values(EnumCase{"PROPERTY", 3}, EnumCase{"flood", 1},
                                         EnumCase{"Icc", 2}, EnumCase{"", 0},
                                         EnumCase{"property_2", 3}, EnumCase{"property", -1},
                                         EnumCase{"FLOOD ", -1}));

// These members carry a number in code that their literal lacks. "HOME" therefore reads as HOME2,
// but "home" is refused: it is not the exact literal, and the comparison that ignores case looks
// for "home2".
TEST(RecordRead, MembersRenamedInCodeReadByTheirLiterals) {
    EXPECT_EQ(read<AddressType>(R"(<address type="HOME"/>)")->type_.value(),
              AddressEnumType::HOME2);
    EXPECT_EQ(read<PhoneNumberType>(R"(<phone type="OTHER"/>)")->type_,
              PhoneNumberEnumType::OTHER2);
    EXPECT_EQ(read<flood2>(R"(<flood><basementEnclosure>OTHER</basementEnclosure></flood>)")
                  ->basementEnclosure.value(),
              BasementEnclosureType::OTHER6);
    EXPECT_THROW(read<AddressType>(R"(<address type="home"/>)"), EPropertyElementError);
}

struct BooleanCase {
    const char* text;
    int value; // -1: the read fails
};

class BooleanText : public testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanText, AcceptsTrueFalseOneZeroInAnyCase) {
    const auto& c = GetParam();
    const std::string xml = std::string(R"(<priorLoss claim-filed=")") + c.text + R"("/>)";
    if (c.value < 0) {
        EXPECT_THROW(read<priorLoss>(xml), EPropertyElementError);
    } else {
        const auto loss = read<priorLoss>(xml);
        // A false value that was written in the XML must still count as specified, so the flag is
        // checked apart from the value.
        EXPECT_TRUE(loss->claim_filed.specified());
        EXPECT_EQ(loss->claim_filed.value(), c.value == 1);
    }
}

// Unlike the enumeration above, an empty text is an error here and not a default. Blanks around
// the word are not trimmed either.
INSTANTIATE_TEST_SUITE_P(Texts, BooleanText,
                         testing::Values(BooleanCase{"TRUE", 1}, BooleanCase{"1", 1},
                                         BooleanCase{"False", 0}, BooleanCase{"0", 0},
                                         BooleanCase{"yes", -1}, BooleanCase{"", -1},
                                         BooleanCase{" true", -1}));

struct ConversionCase {
    const char* label;
    const char* xml;
    const char* message;
};

class ConversionError : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionError, FailsTheWholeReadWithTheTypesMessage) {
    const auto& c = GetParam();
    // Every case sits deep inside a response, so the failure must end the whole read.
    const std::string xml = "<GetPendingAssignmentsResponse><assignment id=\"1\">" +
                            std::string(c.xml) + "</assignment></GetPendingAssignmentsResponse>";
    // EXPECT_THROW could not look at the message, so the exception is caught by hand and
    // ADD_FAILURE covers a read that returns. Boolean and enumeration errors must arrive here as
    // well, which needs EPropertyElementError to derive from EConvertError.
    try {
        read<GetPendingAssignmentsResponse>(xml);
        ADD_FAILURE() << "no failure for " << c.label;
    } catch (const platform::EConvertError& error) {
        EXPECT_STREQ(error.what(), c.message) << c.label;
    }
}

// The pieces are joined as adjacent string literals, so the argument must itself be a literal and
// not a variable.
#define IN_FLOOD(inner) "<claim><policy><flood>" inner "</flood></policy></claim>"

// 2147483648 is one more than a 32-bit integer can hold, so it must be refused and not wrap to a
// negative number. The integer types take no plus sign, unlike the decimal type, and an empty text
// is an error for numbers and dates alike. Each message quotes the text as it was written.
INSTANTIATE_TEST_SUITE_P(
    Messages, ConversionError,
    testing::Values(
        ConversionCase{"int", IN_FLOOD("<elevation><baseFlood>12a</baseFlood></elevation>"),
                       "'12a' is not a valid integer value"},
        ConversionCase{"int range",
                       IN_FLOOD("<elevation><lowestFloor>2147483648</lowestFloor></elevation>"),
                       "'2147483648' is not a valid integer value"},
        ConversionCase{"long empty", "<assignedBy id=\"\"/>", "'' is not a valid integer value"},
        ConversionCase{"long plus", "<assignedBy id=\"+5\"/>", "'+5' is not a valid integer value"},
        ConversionCase{"boolean", "<claim><policy non-waiver=\"yes\"/></claim>",
                       "Invalid property element: yes"},
        ConversionCase{"enumeration attribute", "<claim><policy type=\"FLOOD\"/></claim>",
                       "Invalid property element: FLOOD"},
        ConversionCase{"enumeration element",
                       IN_FLOOD("<basementEnclosure>other6x</basementEnclosure>"),
                       "Invalid property element: other6x"},
        ConversionCase{"decimal", IN_FLOOD("<coverage><limitAmount>1,5</limitAmount></coverage>"),
                       "'1,5' is not a valid decimal value"},
        ConversionCase{
            "decimal attribute",
            "<claim><policy><property><deductible value=\"1e3\"/></property></policy></claim>",
            "'1e3' is not a valid decimal value"},
        ConversionCase{"date", IN_FLOOD("<firmDate>2023-02-29</firmDate>"),
                       "'2023-02-29' is not a valid date"},
        ConversionCase{"time", "<claim><loss><time>24:00:01</time></loss></claim>",
                       "'24:00:01' is not a valid time"},
        ConversionCase{"dateTime", "<assignedDate>2024-03-01 08:30:00</assignedDate>",
                       "'2024-03-01 08:30:00' is not a valid date and time"},
        ConversionCase{"empty dateTime", "<assignedDate/>", "'' is not a valid date and time"}),
    [](const testing::TestParamInfo<ConversionCase>& param) {
        // Test names may not contain blanks, so "int range" becomes "int_range". Labels must stay
        // distinct after this change, since two tests in one suite cannot share a name.
        std::string name = param.param.label;
        for (char& ch : name) {
            if (ch == ' ') {
                ch = '_';
            }
        }
        return name;
    });

#undef IN_FLOOD

} // namespace
