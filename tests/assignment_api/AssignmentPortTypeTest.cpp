// The four operations end to end: the message each puts on the wire and the answer it reads.
#include "assignment_api/AssignmentPortType.h"

#include "BuildConstants.h"
#include "assignment_api/HTTPRIO.h"
#include "tests/assignment_api/TestServer.h"
#include "tests/support/FailureText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace assignment {
namespace {

using assignment_testing::TestServer;
using testing_support::failureOf;

// The namespace is built from the build constant, so the expected messages and actions follow the
// configured base instead of repeating it.
const std::string Api =
    std::string(valmor::build::ServiceNamespaceBase) + "/adjustrack/api/assignment";
const std::string Claim = std::string(valmor::build::ServiceNamespaceBase) + "/schema/claim";

// This text serves twice: as the exact start of the requests the client must send, and as the
// start of the canned answers. Because request bodies are compared as whole strings, the order of
// the declarations and the absence of white space matter.
const std::string EnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>";
const std::string EnvelopeEnd = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// Answers reuse the request's envelope, so the xsi prefix is declared for bodies that contain
// xsi:nil.
std::string answer(const std::string& bodyContent) {
    return EnvelopeStart + bodyContent + EnvelopeEnd;
}

// The member order matters. The server is started first so that its URL exists, and the client
// comes before the port that is made from it. Destruction runs the other way: the port goes first,
// then the client, then the server.
struct Service {
    explicit Service(TestServer::Handler handler)
        : server(std::move(handler)) {
        // Member initializers run before this body, so the port already exists when the URL is
        // set. The address therefore reaches it through the client at the time of a call, not when
        // the port is created.
        client.SetURL(server.url());
    }
    TestServer server;
    THTTPRIO client;
    std::unique_ptr<AssignmentPortType> port = GetAssignmentPortType(client);
};

TEST(AssignmentPortTypeTest, GetPendingAssignmentsSendsAnEmptyRequestAndCountsTheAssignments) {
    const std::string assignmentAttributes = "type=\"FLOOD\" status=\"WAITING\"";
    // The three assignments stand in the API namespace, in no namespace and in a foreign one, and
    // all three must be read: elements are matched by local name. The unknown <note> between them
    // must be skipped without disturbing the order.
    Service service(TestServer::canned(200, "text/xml",
                                       answer("<r:GetPendingAssignmentsResponse xmlns:r=\"" + Api +
                                              "\">"
                                              "<r:assignment id=\"11\" " +
                                              assignmentAttributes +
                                              "/>"
                                              "<note>ignored</note>"
                                              "<assignment id=\"12\" " +
                                              assignmentAttributes +
                                              "/>"
                                              "<x:assignment xmlns:x=\"urn:elsewhere\" id=\"13\" "
                                              "type=\"PROPERTY\" status=\"ACCEPTED\"/>"
                                              "</r:GetPendingAssignmentsResponse>")));

    GetPendingAssignmentsRequest request;
    const auto response = service.port->GetPendingAssignments(request);

    ASSERT_NE(response, nullptr);
    // The size is asserted, not just expected, because the lines below index up to 2 and would run
    // past the end of a shorter list.
    ASSERT_EQ(response->assignment.size(), 3u);
    EXPECT_EQ(response->assignment[0].id, 11);
    EXPECT_EQ(response->assignment[1].id, 12);
    EXPECT_EQ(response->assignment[2].id, 13);
    // The enumerator PROPERTY_2 stands for the wire text "PROPERTY"; the two spellings differ, so
    // the mapping is worth checking.
    EXPECT_EQ(response->assignment[2].type_, AssignmentType::PROPERTY_2);

    const auto requests = service.server.requests();
    // Exactly one request may arrive: a probe or a repeat by the client would show up here as a
    // second entry.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The quotation marks belong to the header's value, as SOAP 1.1 writes the action as a quoted
    // URI.
    EXPECT_EQ(requests[0].header("SOAPAction"), "\"" + Api + "/GetPendingAssignments\"");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/xml; charset=\"utf-8\"");
    // A request without content is still written as an element carrying its namespace, in the
    // self-closing form.
    EXPECT_EQ(requests[0].body, EnvelopeStart + "<GetPendingAssignmentsRequest xmlns=\"" + Api +
                                    "\"/>" + EnvelopeEnd);
}

// Each row's lambda makes the call and checks the typed response, while the loop checks what the
// server received. A new operation thus needs only a new row.
TEST(AssignmentPortTypeTest, EveryOperationSendsItsRequestWithItsOwnActionAndReadsItsResponse) {
    struct Case {
        const char* operation;
        std::function<void(AssignmentPortType&)> call;
        std::string expectedBodyChild;
        std::string answerBodyChild;
    };
    const Case rows[] = {
        {"GetPendingAssignmentsCount",
         [](AssignmentPortType& port) {
             const auto response =
                 port.GetPendingAssignmentsCount(GetPendingAssignmentsCountRequest());
             // An assertion inside the lambda leaves only the lambda, so after a failure here the
             // loop still checks the request that was sent.
             ASSERT_NE(response, nullptr);
             ASSERT_EQ(response->assignmentCount.size(), 2u);
             EXPECT_EQ(response->assignmentCount[1].count, 7);
             EXPECT_EQ(response->assignmentCount[1].type_, AssignmentType::ICC);
         },
         "<GetPendingAssignmentsCountRequest xmlns=\"" + Api + "\"/>",
         "<GetPendingAssignmentsCountResponse><assignmentCount type=\"ANY\" status=\"WAITING\" "
         "count=\"3\"/><assignmentCount type=\"ICC\" status=\"WAITING\" count=\"7\"/>"
         "</GetPendingAssignmentsCountResponse>"},
        {"UpdatePendingAssignments",
         [](AssignmentPortType& port) {
             UpdatePendingAssignmentsRequest request;
             // Only the id is set, yet the expected request carries status="WAITING" and no
             // comments element: the default status is written out, whereas text that was not set
             // is left out.
             request.assignmentUpdate.add().id = 5;
             // The reference is taken from the last add(), so no later growth of the list can move
             // the element while it is being filled in.
             auto& second = request.assignmentUpdate.add();
             second.id = 6;
             second.status = AssignmentStatus::REJECTED;
             second.comments = "wrong county";
             const auto response = port.UpdatePendingAssignments(request);
             ASSERT_NE(response, nullptr);
             ASSERT_EQ(response->assignment.size(), 1u);
             EXPECT_EQ(response->assignment[0].status, AssignmentStatus::ACCEPTED);
         },
         "<UpdatePendingAssignmentsRequest xmlns=\"" + Api +
             "\"><assignmentUpdate id=\"5\" status=\"WAITING\"/><assignmentUpdate id=\"6\" "
             "status=\"REJECTED\"><comments>wrong county</comments></assignmentUpdate>"
             "</UpdatePendingAssignmentsRequest>",
         "<UpdatePendingAssignmentsResponse><assignment id=\"5\" type=\"ANY\" status=\"ACCEPTED\"/>"
         "</UpdatePendingAssignmentsResponse>"},
        {"GetAssignment",
         [](AssignmentPortType& port) {
             GetAssignmentRequest request;
             // The member's underscore becomes a hyphen on the wire, where the value travels as
             // the attribute assignment-id of the request element.
             request.assignment_id = 42;
             const auto response = port.GetAssignment(request);
             ASSERT_NE(response, nullptr);
             ASSERT_NE(response->assignment, nullptr);
             EXPECT_EQ(response->assignment->id, 42);
         },
         "<GetAssignmentRequest xmlns=\"" + Api + "\" assignment-id=\"42\"/>",
         "<GetAssignmentResponse><assignment id=\"42\" type=\"ICC\" status=\"WAITING\"/>"
         "</GetAssignmentResponse>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.operation);
        // A new server for each row keeps its request list to that row's call, which the count of
        // 1 and the index 0 below depend on.
        Service service(TestServer::canned(200, "text/xml", answer(row.answerBodyChild)));
        row.call(*service.port);

        const auto requests = service.server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].header("SOAPAction"), "\"" + Api + "/" + row.operation + "\"");
        EXPECT_EQ(requests[0].body, EnvelopeStart + row.expectedBodyChild + EnvelopeEnd);
    }
}

TEST(AssignmentPortTypeTest, AnswersWithoutAResponseObjectGiveNull) {
    // Three different bodies must all end in null and not in an exception: no child at all, a
    // response marked nil, and two children of which neither is a known response. The explicit
    // std::string around each item gives the braced list a single element type, and thus real
    // strings for the loop to refer to.
    for (const std::string& body :
         {std::string(), std::string("<GetPendingAssignmentsResponse xsi:nil=\"true\"/>"),
          std::string("<A/><B/>")}) {
        SCOPED_TRACE(body);
        Service service(TestServer::canned(200, "text/xml", answer(body)));
        EXPECT_EQ(service.port->GetPendingAssignments(GetPendingAssignmentsRequest()), nullptr);
    }
}

// This is the counterpart of the null answers: a response element that is present but has no
// children gives an object with an empty list, so callers can tell "nothing pending" from "no
// response".
TEST(AssignmentPortTypeTest, AnEmptyResponseIsAnEmptyListAndABadValueFailsTheCall) {
    Service empty(TestServer::canned(200, "text/xml", answer("<GetPendingAssignmentsResponse/>")));
    const auto response = empty.port->GetPendingAssignments(GetPendingAssignmentsRequest());
    ASSERT_NE(response, nullptr);
    EXPECT_TRUE(response->assignment.empty());

    // "property" differs from the accepted "PROPERTY" only in case, so enumeration texts are
    // matched exactly. One bad record fails the entire call; the record is not dropped.
    Service bad(TestServer::canned(
        200, "text/xml",
        answer("<GetPendingAssignmentsResponse><assignment id=\"1\" type=\"property\" "
               "status=\"WAITING\"/></GetPendingAssignmentsResponse>")));
    EXPECT_EQ(failureOf([&] { bad.port->GetPendingAssignments(GetPendingAssignmentsRequest()); }),
              "Invalid property element: property");
}

// The binding style and use are fixed here as document and literal, which agrees with the requests
// above: the body's child is the message element itself, with no wrapper named after the
// operation.
TEST(AssignmentPortTypeTest, TheRegistrationFormsTheActionFromTheApiNamespace) {
    const auto& registration = AssignmentPortTypeRegistration();
    EXPECT_EQ(registration.targetNamespace, Api);
    EXPECT_EQ(registration.style, TSOAPBindingStyle::bsDocument);
    EXPECT_EQ(registration.use, TSOAPBindingUse::buLiteral);
    EXPECT_EQ(soapActionFor(registration, "GetAssignment"), Api + "/GetAssignment");

    // The test changes a copy, because the registration is held by reference and other callers get
    // the same object.
    TInvokableRegistration twice = registration;
    // The placeholder occurs twice to show that only its first occurrence is replaced: "Op" gives
    // "urn:a/Op/%operationName%".
    twice.defaultSoapAction = "urn:a/%operationName%/%operationName%";
    EXPECT_EQ(soapActionFor(twice, "Op"), "urn:a/Op/%operationName%");
}

} // namespace
} // namespace assignment
