// Reading an answer record by record must give what reading it as one tree gives: the same
// records, and, where anything fails, the same message.
#include "assignment_api/AnswerReading.h"

#include "tests/assignment_api/RecordXml.h"
#include "tests/support/FailureText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace assignment;
using record_tests::written;
using testing_support::failureOf;

// The xsi prefix is declared only here, not on the records, so a nil mark inside a record can be
// understood only if the reader keeps the envelope's declarations in force while it reads that
// record.
const std::string kEnvelopeStart =
    "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";

/// An answer whose Body holds `body`.
std::string answer(const std::string& body, const std::string& header = "") {
    return kEnvelopeStart + header + "<S:Body>" + body + "</S:Body></S:Envelope>";
}

// The default namespace also covers the unprefixed records put inside, so they stand in urn:api
// without naming it.
std::string response(const std::string& records) {
    return "<GetPendingAssignmentsResponse xmlns=\"urn:api\">" + records +
           "</GetPendingAssignmentsResponse>";
}

// The content is inserted unchecked: record(2, "<a>") leaves an open tag before the end tag and so
// makes the whole answer malformed, which one of the cases needs.
std::string record(int id, const std::string& content = "") {
    return "<assignment id=\"" + std::to_string(id) + "\" type=\"FLOOD\" status=\"WAITING\">" +
           content + "</assignment>";
}

/// The ids of the records read, "+summary" after those that have a claim summary.
std::string summary(const TRemotable* read) {
    // A null result gets its own text because a response with no records gives the empty string,
    // and the two must stay distinguishable.
    if (read == nullptr) {
        return "(null)";
    }
    std::string text;
    // The downcast is unchecked. It holds because the reading in this test is done with the type
    // info of GetPendingAssignmentsResponse.
    for (const auto& item : static_cast<const GetPendingAssignmentsResponse*>(read)->assignment) {
        // The blank goes in front of each id except the first: record 1 with a claim summary and
        // then record 2 without one give "1+summary 2".
        text += (text.empty() ? "" : " ") + std::to_string(item->id) +
                (item->claimSummary.specified() ? "+summary" : "");
    }
    return text;
}

const std::string kSummary = "<claimSummary claim-num=\"C-1\" file-num=\"F-1\"/>";
// The element is present but nil, and the expected text of its case has no "+summary" for that
// record: a nil summary must count as not specified.
const std::string kNilSummary = "<claimSummary xsi:nil=\"true\"/>";

// One column holds both kinds of outcome, so a row does not say whether it expects records or a
// failure; the test compares whichever one occurs.
struct Case {
    const char* name;
    std::string text;
    /// Whether reading record by record stands in for reading whole.
    bool inParts;
    /// summary() of the records, or the failure's message.
    std::string expected;
};

// Rows marked false are those where reading in parts gives no value: a document type, another
// encoding, malformed markup, a bad enumeration or a fault. readAnswer must still reach the
// expected text for them. The row with both a bad enumeration and a later malformed record fixes
// which failure wins, since a reader going record by record would meet the enumeration first.
std::vector<Case> cases() {
    return {
        {"records", answer(response(record(1, kSummary) + record(2))), true, "1+summary 2"},
        {"xsi declared on the envelope, nil inside a record",
         answer(response(record(1, kNilSummary) + record(2, kSummary))), true, "1 2+summary"},
        {"markup that looks like records",
         answer(response("<!-- <assignment id=\"8\"> -->" + record(1) + "<?pi <assignment/> ?>" +
                         "<![CDATA[<assignment id=\"9\"/>]]>text" +
                         "<assignment id=\"2\" type=\"ICC\" status=\"WAITING\" note=\"a>b/>\">"
                         "<assignedBy id=\"3\"><userName><![CDATA[</assignment>]]></userName>"
                         "</assignedBy></assignment>")),
         true, "1 2"},
        {"records under prefixes and other namespaces",
         answer("<r:GetPendingAssignmentsResponse xmlns:r=\"urn:api\"><r:assignment id=\"1\" "
                "type=\"FLOOD\" status=\"WAITING\"/><o:assignment xmlns:o=\"urn:other\" id=\"2\" "
                "type=\"ICC\" status=\"WAITING\"/></r:GetPendingAssignmentsResponse>"),
         true, "1 2"},
        {"header entries with children",
         answer(response(record(1)), "<S:Header><Session><Token>t</Token></Session></S:Header>"),
         true, "1"},
        {"the Result among several Body children",
         answer("<A>" + record(7) + "</A><Result>" + record(1) + "</Result>"), true, "1"},
        {"nil result holding records",
         answer("<GetPendingAssignmentsResponse xsi:nil=\"true\">" + record(1) +
                "</GetPendingAssignmentsResponse>"),
         true, "(null)"},
        {"byte order mark and declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + answer(response(record(1))),
         true, "1"},
        {"document type declaration", "<!DOCTYPE S:Envelope>" + answer(response(record(1))), false,
         "1"},
        {"Latin-1 text",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
             answer(response("<assignment id=\"1\" type=\"FLOOD\" status=\"WAITING\">"
                             "<assignedBy><userName>Jos\xE9</userName></assignedBy>"
                             "</assignment>")),
         false, "1"},
        {"malformed record", answer(response(record(1) + "<assignment><a></b></assignment>")),
         false, "Start-end tags mismatch"},
        {"a bad enumeration before a malformed record: the parse failure counts",
         answer(response("<assignment type=\"FLOODED\"/>" + record(2, "<a>"))), false,
         "Start-end tags mismatch"},
        {"a bad enumeration", answer(response(record(1) + "<assignment type=\"FLOODED\"/>")), false,
         "Invalid property element: FLOODED"},
        {"a fault",
         answer("<S:Fault><faultcode>S:Server</faultcode><faultstring>Login failed</faultstring>"
                "</S:Fault>"),
         false, "Login failed"},
    };
}

// Each row is checked twice: first through readAnswer against the expected text, then by comparing
// the two ways of reading with each other where reading in parts applies.
TEST(AnswerReading, RecordByRecordGivesWhatTheWholeTreeGives) {
    const auto& info = GetPendingAssignmentsResponse::typeInfo();
    for (const auto& row : cases()) {
        SCOPED_TRACE(row.name);
        std::string outcome;
        // If reading throws, `outcome` stays empty and the message is used instead. The raw
        // pointer stays valid during summary() because the temporary that owns it lives until the
        // end of the full expression.
        const std::string failure =
            failureOf([&] { outcome = summary(readAnswer(row.text, info).get()); });
        // "no failure" is what failureOf gives when the lambda returns normally, so only then are
        // the records compared.
        EXPECT_EQ(failure == "no failure" ? outcome : failure, row.expected);

        // Two kinds of nothing must be kept apart here: an optional without a value means that
        // reading in parts does not apply, while a value holding a null pointer is a nil result
        // that was read in parts.
        const auto inParts = readAnswerInParts(row.text, info);
        // This stops the whole test, not just the row, so later rows are not reached after a
        // mismatch.
        ASSERT_EQ(inParts.has_value(), row.inParts);
        if (inParts) {
            const auto whole = readAnswerWhole(row.text, info);
            EXPECT_EQ(*inParts == nullptr, whole == nullptr);
            if (whole) {
                // The summary shows only ids and the presence of a claim summary; comparing the
                // written forms also catches differences in other content of the records.
                EXPECT_EQ(written(**inParts), written(*whole));
            }
        }
    }
}

} // namespace
