// Reading an answer in one streaming pass must give what reading it as one tree gives: the same
// records, and, where anything fails, the same message. What the streaming pass refuses that
// the tree let through is a table of its own.
#include "assignment_api/AnswerReading.h"

#include "assignment_api/SoapFault.h"
#include "tests/assignment_api/RecordXml.h"
#include "tests/support/FailureText.h"

#include <gtest/gtest.h>

#include <new>
#include <ostream>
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

struct Case {
    const char* name;
    std::string text;
    /// summary() of the records, or the failure's message.
    std::string expected;
};

/// summary() of what `read` reads, or its failure's message.
template <class Read>
std::string outcomeOf(Read&& read) {
    std::string outcome;
    const std::string failure = failureOf([&] { outcome = summary(read().get()); });
    return failure == "no failure" ? outcome : failure;
}

/// The records as written, or the failure's message.
template <class Read>
std::string writtenOutcomeOf(Read&& read) {
    std::string outcome;
    const std::string failure = failureOf([&] {
        const auto record = read();
        outcome = record ? written(*record) : "(null)";
    });
    return failure == "no failure" ? outcome : failure;
}

/// An assignment whose texts all convert, for cases about the text around them.
std::string assignedBy(const std::string& content) {
    return "<assignment id=\"1\" type=\"FLOOD\" status=\"WAITING\"><assignedBy id=\"2\">" +
           content + "</assignedBy></assignment>";
}

/// The fixture's full assignment `count` times, with the text runs' case after them: long
/// enough that the pass gives much of the text back before it reaches the end.
std::string manyFullAssignments(int count) {
    const std::string full = record_tests::fixture("full-assignment.xml");
    const auto begin = full.find("<assignment ");
    const auto end = full.rfind("</assignment>") + std::string_view("</assignment>").size();
    std::string records;
    for (int i = 0; i < count; ++i) {
        records.append(full, begin, end - begin);
    }
    return records + assignedBy("<email>&#32;<!--x--></email>");
}

std::string manySummaries(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "900001+summary ";
    }
    return text + "1";
}

constexpr int kMany = 300;

std::vector<Case> cases() {
    return {
        {"records", answer(response(record(1, kSummary) + record(2))), "1+summary 2"},
        {"xsi declared on the envelope, nil inside a record",
         answer(response(record(1, kNilSummary) + record(2, kSummary))), "1 2+summary"},
        {"markup that looks like records",
         answer(response("<!-- <assignment id=\"8\"> -->" + record(1) + "<?pi <assignment/> ?>" +
                         "<![CDATA[<assignment id=\"9\"/>]]>text" +
                         "<assignment id=\"2\" type=\"ICC\" status=\"WAITING\" note=\"a>b/>\">"
                         "<assignedBy id=\"3\"><userName><![CDATA[</assignment>]]></userName>"
                         "</assignedBy></assignment>")),
         "1 2"},
        {"records under prefixes and other namespaces",
         answer("<r:GetPendingAssignmentsResponse xmlns:r=\"urn:api\"><r:assignment id=\"1\" "
                "type=\"FLOOD\" status=\"WAITING\"/><o:assignment xmlns:o=\"urn:other\" id=\"2\" "
                "type=\"ICC\" status=\"WAITING\"/></r:GetPendingAssignmentsResponse>"),
         "1 2"},
        {"header entries with children",
         answer(response(record(1)), "<S:Header><Session><Token>t</Token></Session></S:Header>"),
         "1"},
        {"the Result among several Body children",
         answer("<A>" + record(7) + "</A><Result>" + record(1) + "</Result>"), "1"},
        {"nil result holding records",
         answer("<GetPendingAssignmentsResponse xsi:nil=\"true\">" + record(1) +
                "</GetPendingAssignmentsResponse>"),
         "(null)"},
        {"byte order mark and declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + answer(response(record(1))),
         "1"},
        {"document type declaration", "<!DOCTYPE S:Envelope>" + answer(response(record(1))), "1"},
        {"Latin-1 text",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
             answer(response("<assignment id=\"1\" type=\"FLOOD\" status=\"WAITING\">"
                             "<assignedBy><userName>Jos\xE9</userName></assignedBy>"
                             "</assignment>")),
         "1"},
        {"malformed record", answer(response(record(1) + "<assignment><a></b></assignment>")),
         "Start-end tags mismatch"},
        {"a bad enumeration before a malformed record: the parse failure counts",
         answer(response("<assignment type=\"FLOODED\"/>" + record(2, "<a>"))),
         "Start-end tags mismatch"},
        {"a bad enumeration", answer(response(record(1) + "<assignment type=\"FLOODED\"/>")),
         "Invalid property element: FLOODED"},
        {"a fault",
         answer("<S:Fault><faultcode>S:Server</faultcode><faultstring>Login failed</faultstring>"
                "</S:Fault>"),
         "Login failed"},
        {"a fault's string up to its first markup, the Body's other children ignored",
         answer("<S:Fault><faultstring>Bad <![CDATA[request]]></faultstring></S:Fault>" +
                record(1, "<assignedDate>noon</assignedDate>")),
         "Bad "},
        {"the failure first in field order counts, though the text holds another before it",
         answer(response("<assignment id=\"1\" type=\"FLOOD\" status=\"WAITING\"><claim>"
                         "<receivedDate>someday</receivedDate></claim>"
                         "<assignedDate>noon</assignedDate></assignment>")),
         "'noon' is not a valid date and time"},
        {"a nested record's failure after a later field's",
         answer(response("<assignment id=\"1\" type=\"FLOOD\" status=\"WAITING\">"
                         "<claimSummary claim-num=\"1\" file-num=\"2\"><loss><date>x</date>"
                         "</loss></claimSummary><assignedBy id=\"y\"/></assignment>")),
         "'y' is not a valid integer value"},
        {"text runs as the tree keeps them",
         answer(response(assignedBy(
             "<userName> </userName><firstName> <!--x--></firstName><lastName><!--x--> "
             "</lastName><email>&#32;<!--x--></email><companyName> <![CDATA[]]> </companyName>"
             "<middleName>a<!--x--> <?p?>b\r\nc</middleName>"))),
         "1"},
        {"the full claim", answer(record_tests::fixture("full-assignment.xml")), "900001+summary"},
        {"a long answer", answer(response(manyFullAssignments(kMany))), manySummaries(kMany)},
        {"a long answer ending in a comment never closed",
         answer(response(manyFullAssignments(kMany) + "<assignment><!-- ")),
         "Error parsing comment"},
        {"a long answer ending in a bad text",
         answer(response(manyFullAssignments(kMany) + record(2, "<assignedDate>x</assignedDate>"))),
         "'x' is not a valid date and time"},
        {"the only Body child, whatever its name", answer("<Anything>" + record(3) + "</Anything>"),
         "3"},
        {"several Body children, none the Result", answer("<A>" + record(1) + "</A><B/>"),
         "(null)"},
        {"no Body", kEnvelopeStart + "<S:Header/></S:Envelope>", "(null)"},
        {"a second Body",
         kEnvelopeStart + "<S:Body>" + response(record(1)) + "</S:Body><S:Body/></S:Envelope>",
         "Invalid SOAP response"},
        {"an envelope of layout only", kEnvelopeStart + " <!-- --> </S:Envelope>",
         "Invalid SOAP request"},
        {"no envelope", "<Envelope/>",
         "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, "
         ":Envelope found"},
        {"a document type declaration never closed",
         "<?xml version=\"1.0\"?><!-- a comment --> <!DOCTYPE S:Envelope",
         "Error parsing document type declaration"},
        {"no document element", "<?xml version=\"1.0\"?><!-- nothing -->", "Invalid SOAP Response"},
        {"an answer cut off after the Body",
         kEnvelopeStart + "<S:Body>" + response(record(1)) + "</S:Body>",
         "Start-end tags mismatch"},
    };
}

TEST(AnswerReading, OnePassGivesWhatTheWholeTreeGives) {
    const auto& info = GetPendingAssignmentsResponse::typeInfo();
    for (const auto& row : cases()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcomeOf([&] { return readAnswer(row.text, info); }), row.expected);
        EXPECT_EQ(writtenOutcomeOf([&] { return readAnswer(row.text, info); }),
                  writtenOutcomeOf([&] { return readAnswerWhole(row.text, info); }));
    }
}

TEST(AnswerReading, AFaultKeepsItsPartsAsTheTreeReadsThem) {
    const std::string text =
        answer("<S:Fault><faultcode>S:Client</faultcode><faultactor>urn:a</faultactor>"
               "<faultstring>Bad</faultstring><detail> <e:x xmlns:e=\"urn:e\" a=\"1&amp;&quot;2\">"
               "x &lt; y<![CDATA[<z>]]></e:x>tail <!--c--></detail></S:Fault>");
    const auto faultOf = [&](const auto& read) {
        try {
            read(text, GetPendingAssignmentsResponse::typeInfo());
        } catch (const ERemotableException& fault) {
            return std::vector<std::string>{fault.what(), fault.faultCode(), fault.faultActor(),
                                            fault.detail()};
        }
        return std::vector<std::string>{"no fault"};
    };
    const auto streamed = faultOf(
        [](const std::string& answer, const RecordInfo& info) { return readAnswer(answer, info); });
    EXPECT_EQ(streamed, faultOf(&readAnswerWhole));
    EXPECT_EQ(streamed, (std::vector<std::string>{
                            "Bad", "S:Client", "urn:a",
                            "<e:x xmlns:e=\"urn:e\" a=\"1&amp;&quot;2\">x &lt; y<![CDATA[<z>]]>"
                            "</e:x>tail "}));
}

/// Makes no response, only counts the attempts: a memory failure must come out of the one
/// pass as what it is, not start a second reading.
int responsesMade = 0;
std::unique_ptr<TRemotable> failToMakeResponse() {
    ++responsesMade;
    throw std::bad_alloc();
}

TEST(AnswerReading, AMemoryFailureEndsTheOnePass) {
    const RecordInfo& real = GetPendingAssignmentsResponse::typeInfo();
    const RecordInfo failing{real.typeName, real.ns, real.fields, &failToMakeResponse};
    responsesMade = 0;
    EXPECT_THROW(readAnswer(answer(response(record(1))), failing), std::bad_alloc);
    EXPECT_EQ(responsesMade, 1) << "the answer was read again after the failure";
}

/// The user name of the first assignment of `text`, as UTF-8, or the failure's message.
std::string userNameIn(const std::string& text) {
    std::string name;
    const std::string failure = failureOf([&] {
        const auto read = readAnswer(text, GetPendingAssignmentsResponse::typeInfo());
        const auto& assignments =
            static_cast<const GetPendingAssignmentsResponse&>(*read).assignment;
        name = assignments.size() == 1 ? assignments[0].assignedBy->userName : "no assignment";
    });
    return failure == "no failure" ? name : failure;
}

// A service on Windows may declare its answer in the system's code page, under a name the
// parser does not know itself; the answer reads as its bytes mean in that code page.
TEST(AnswerReading, AnAnswerInAWindowsCodePageReadsAsItsBytesMean) {
    struct Declared {
        const char* encoding;
        std::string userName;
        std::string expected;
    };
    const Declared cases[] = {
        {"windows-1252", "M\xFCller \x80 \x93x\x94", "M\u00FCller \u20AC \u201Cx\u201D"},
        {"Windows-1252", "\x8A\x9E", "\u0160\u017E"},
        {"cp1252", "\xE9", "\u00E9"},
        {"ISO-8859-1", "\xE9\x80", "\u00E9\u0080"},
        {"latin1", "\xE9", "\u00E9"},
        {"UTF-8", "M\xC3\xBCller", "M\u00FCller"},
        {"KOI8-R", "x", "unknown encoding"},
    };
    for (const Declared& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::string text =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>" +
            answer(response(assignedBy("<userName>" + c.userName + "</userName>")));
        const std::string read = userNameIn(text);
        if (c.expected == std::string("unknown encoding")) {
            EXPECT_NE(read, "x");
        } else {
            EXPECT_EQ(read, c.expected);
        }
    }
}

struct Refusal {
    const char* name;
    std::string prolog;
    std::string message;

    friend void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }
};

class AnswerRefusal : public testing::TestWithParam<Refusal> {};

/// A document type may name the document element and nothing more: entities are never declared,
/// so none is expanded, multiplied or fetched, and nothing outside the answer is read.
TEST_P(AnswerRefusal, IsReportedInTheParsersWords) {
    const auto& row = GetParam();
    const std::string text = row.prolog + answer(response(assignedBy("<userName>&e;</userName>")));
    EXPECT_EQ(failureOf([&] { readAnswer(text, GetPendingAssignmentsResponse::typeInfo()); }),
              row.message);
}

std::string entityBomb() {
    std::string declarations = "<!ENTITY e0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        std::string value;
        for (int i = 0; i < 10; ++i) {
            value += "&e" + std::to_string(level - 1) + ";";
        }
        declarations += "<!ENTITY e" + std::to_string(level) + " \"" + value + "\">";
    }
    return "<!DOCTYPE S:Envelope [" + declarations + "<!ENTITY e \"&e9;\">]>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerRefusal,
    testing::Values(Refusal{"entity_bomb", entityBomb(), "Error parsing document type declaration"},
                    Refusal{"external_entity",
                            "<!DOCTYPE S:Envelope [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>",
                            "Error parsing document type declaration"},
                    Refusal{"external_subset",
                            "<!DOCTYPE S:Envelope SYSTEM \"http://127.0.0.1:9/answer.dtd\">",
                            "Error parsing document type declaration"},
                    Refusal{"empty_internal_subset", "<!DOCTYPE S:Envelope []>",
                            "Error parsing document type declaration"},
                    Refusal{"undeclared_entity", "", "Error parsing PCDATA section"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

} // namespace
