// The atcheck program run as a user runs it, against an HTTPS test server.
#include "BuildConstants.h"
#include "tests/assignment_api/TestPki.h"
#include "tests/assignment_api/TestServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using assignment_testing::TestPki;
using assignment_testing::TestServer;
using Arguments = std::vector<std::string>;

/// `first` followed by `more`.
Arguments operator+(Arguments first, const Arguments& more) {
    // `first` is a copy owned by this function, so it can be extended and returned without
    // changing the caller's list. An option list written in place needs its type named, as in
    // Arguments{"--json"}, since a bare braced list cannot be an operand.
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

/// The arguments as a command line shows them, for naming a case.
std::string joined(const Arguments& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        line += (line.empty() ? "" : " ") + argument;
    }
    return line;
}

// The program runs as a separate process, so the tests see only what a user sees: the exit status
// and the two output streams.
class AtcheckTest : public testing::Test {
protected:
    AtcheckTest()
        : pki_(folder_.path()) {}

    /// Runs atcheck with `arguments` and `input` on its standard input.
    static testing_support::ProgramResult run(const Arguments& arguments,
                                              const std::string& input = "") {
        return testing_support::runProgram(ATCHECK_PATH, arguments, input);
    }

    // The test authority's certificate is passed because the server's own certificate is issued
    // for the test. No password option is included, so tests that need one add it themselves.
    Arguments serviceArguments(const TestServer& server) const {
        return {"--url",     server.url(), "--user",
                "adjuster7", "--cacert",   pki_.caCertificate.string()};
    }

    const TestPki& pki() const { return pki_; }

private:
    // The folder must be declared before the certificates: pki_ is created inside its path, and
    // reverse destruction keeps the folder in place until pki_ is gone.
    testing_support::TempDir folder_;
    TestPki pki_;
};

const std::string kApi =
    std::string(valmor::build::ServiceNamespaceBase) + "/adjustrack/api/assignment";

// No schema-instance prefix is declared on this envelope, so a nil answer cannot be built with it
// and has to bring its own envelope.
std::string answer(const std::string& assignments) {
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<GetPendingAssignmentsResponse>" +
           assignments + "</GetPendingAssignmentsResponse></s:Body></s:Envelope>";
}

// The quotation mark inside the user name is there for the JSON test, where it must come out
// escaped. Several fields of the assigner are left out on purpose, to show how missing ones are
// printed.
const std::string Flood = "<assignment id=\"501\" type=\"FLOOD\" status=\"WAITING\">"
                          "<assignedDate>2024-03-01T08:30:00-05:00</assignedDate>"
                          "<assignedBy id=\"9\"><userName>disp\"atch</userName></assignedBy>"
                          "</assignment>";
// This record has neither a date nor an assigner, the opposite of the one above.
const std::string Icc = "<assignment id=\"502\" type=\"ICC\" status=\"WAITING\"/>";

TEST_F(AtcheckTest, PrintsTheCountAndThePendingText) {
    struct Case {
        const char* name;
        std::string assignments;
        std::string expectedOut;
    };
    // The rows cover the three forms of the output: the count alone for none, the singular for one
    // and the plural from two on.
    const Case rows[] = {
        {"none", "", "0\n"},
        {"one", Icc, "1\nYou have 1 New Claim on Adjustrack!\n"},
        {"two", Flood + Icc, "2\nYou have 2 New Claims on Adjustrack!\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestServer server(pki().good, TestServer::canned(200, "text/xml", answer(row.assignments)));
        const auto outcome = run(serviceArguments(server));
        // The program's error text is attached to the check, so a failed run explains itself in
        // the test log.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.out, row.expectedOut);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(AtcheckTest, PrintsTheAssignmentsAsJson) {
    TestServer server(pki().good, TestServer::canned(200, "text/xml", answer(Flood + Icc)));
    const auto outcome = run(serviceArguments(server) + Arguments{"--json"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // Ids are printed as strings. A missing date or assigner becomes null, while within an
    // assigner the missing names, company and email become empty strings and only the missing
    // phone is null. The array ends with one line break, and the order is that of the answer.
    EXPECT_EQ(outcome.out,
              "[{\"id\":\"501\",\"type\":\"FLOOD\",\"status\":\"WAITING\","
              "\"assignedDate\":\"2024-03-01T08:30:00-05:00\",\"assignedBy\":{\"id\":\"9\","
              "\"userName\":\"disp\\\"atch\",\"firstName\":\"\",\"middleName\":\"\","
              "\"lastName\":\"\",\"companyName\":\"\",\"email\":\"\",\"phone\":null}},"
              "{\"id\":\"502\",\"type\":\"ICC\",\"status\":\"WAITING\",\"assignedDate\":null,"
              "\"assignedBy\":null}]\n");
}

TEST_F(AtcheckTest, TakesThePasswordFromStandardInputOnly) {
    // base64("adjuster7:pw from stdin")
    const std::string expected = "Basic YWRqdXN0ZXI3OnB3IGZyb20gc3RkaW4=";
    // The handler asks for credentials until the expected header arrives, so it serves a client
    // that sends them at once as well as one that waits for the challenge. It holds `expected` by
    // reference, which works because that string is declared before the server and outlives it.
    TestServer server(pki().good,
                      [&](const httplib::Request& request, httplib::Response& response) {
                          if (request.get_header_value("Authorization") != expected) {
                              response.status = 401;
                              response.set_header("WWW-Authenticate", "Basic realm=\"Adjustrack\"");
                              return;
                          }
                          response.set_content(answer(Icc), "text/xml");
                      });
    // The input ends with a line break but the expected header encodes the password without it, so
    // the program must strip the line end and keep the blanks inside.
    const auto outcome =
        run(serviceArguments(server) + Arguments{"--password-stdin"}, "pw from stdin\n");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "1\nYou have 1 New Claim on Adjustrack!\n");

    // A password given as an argument is refused as a usage error, with status 2, even though the
    // rest of the command line is complete.
    const auto refused = run(serviceArguments(server) + Arguments{"--password", "secret"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, testing::HasSubstr("never from the command line"));
}

TEST_F(AtcheckTest, ReportsFailuresAndTheNullResultByExitStatus) {
    TestServer missing(pki().good, TestServer::canned(404, "text/html", "<html/>"));
    auto outcome = run(serviceArguments(missing));
    EXPECT_EQ(outcome.exitCode, 1);
    // Standard output stays empty on failure, so a script that reads the count never takes an
    // error text for a number.
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Not Found (404) - '" + missing.url() + "'\n");

    // The prefix here is `i`, not the usual xsi, so the nil mark must be recognised by its
    // namespace.
    const std::string nilBody =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>"
        "<GetPendingAssignmentsResponse i:nil=\"true\"/></s:Body></s:Envelope>";
    TestServer nil(pki().good, TestServer::canned(200, "text/xml", nilBody));
    outcome = run(serviceArguments(nil));
    // A nil response is not the same as an empty list: the latter prints 0 and exits with 0,
    // whereas this one has no count to print and exits with 2.
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, testing::HasSubstr("without a response object"));
}

TEST_F(AtcheckTest, TheAnswerSizeBoundIsAnOption) {
    // About 1.5 MiB: over a bound of 1 MiB, under one of 2.
    std::string many;
    // 3 << 19 is 1,572,864. Each Icc record has 50 bytes, so the loop stops after 31,458 records
    // with 1,572,900 bytes, between 1,048,576 and 2,097,152.
    while (many.size() < (3u << 19)) {
        many += Icc;
    }
    // The division is exact because the text consists of whole copies of one record.
    const std::size_t count = many.size() / Icc.size();
    TestServer server(pki().good, TestServer::canned(200, "text/xml", answer(many)));
    struct Case {
        Arguments options;
        int exitCode;
        std::string out;
        std::string err;
    };
    // The row without options shows that the default bound lets this answer through. The failing
    // row names the bound in bytes: 1 MiB is 1024 * 1024 = 1048576.
    const Case rows[] = {
        {{}, 0, std::to_string(count) + "\n", ""},
        {{"--max-answer-mb", "2"}, 0, std::to_string(count) + "\n", ""},
        {{"--max-answer-mb", "1"},
         1,
         "",
         "The answer is larger than 1048576 bytes - URL:" + server.url() + " - SOAPAction:" + kApi +
             "/GetPendingAssignments\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(joined(row.options));
        const auto outcome = run(serviceArguments(server) + row.options);
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        // Only the first line, with its line break, is compared, as the count is followed by the
        // pending text. With no output find() gives npos, and npos + 1 wraps to 0, so the result
        // is the empty string the failing row expects.
        EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n') + 1), row.out);
        EXPECT_EQ(outcome.err, row.err);
    }
}

TEST_F(AtcheckTest, AnswersHelpAndRefusesUnusableArguments) {
    // Help prints the usage on stdout and succeeds, whatever follows it; unusable
    // arguments exit with the usage status; a URL the client cannot use is a failure.
    const auto refused = run({"--verbose"});
    const std::string usage = refused.err.substr(refused.err.find('\n') + 1);
    ASSERT_THAT(usage, testing::StartsWith("usage: atcheck "));
    using testing::HasSubstr;
    using testing::IsEmpty;
    struct Case {
        Arguments arguments;
        int exitCode;
        std::string out;
        testing::Matcher<std::string> err;
    };
    const Case rows[] = {
        {{"--help"}, 0, usage, IsEmpty()},
        {{"-h"}, 0, usage, IsEmpty()},
        {{"--url", "https://127.0.0.1:1/soap", "--user", "adjuster7", "--help"},
         0,
         usage,
         IsEmpty()},
        {{"--help", "--verbose"}, 0, usage, IsEmpty()},
        {{"--url", "https://127.0.0.1:1/soap"}, 2, "", HasSubstr("no user given")},
        {{"--url", "ftp://127.0.0.1/soap", "--user", "adjuster7"},
         1,
         "",
         HasSubstr(
             "Invalid url 'ftp://127.0.0.1/soap' - only supports 'http' and 'https' schemes")},
        {{"--url"}, 2, "", HasSubstr("--url needs a value")},
        {{"--verbose"}, 2, "", HasSubstr("unknown argument: --verbose")},
        {{"--max-answer-mb"}, 2, "", HasSubstr("--max-answer-mb needs a value")},
        {{"--max-answer-mb", "0"},
         2,
         "",
         HasSubstr("--max-answer-mb needs a whole number of MiB above 0, not '0'")},
        {{"--max-answer-mb", "1.5"},
         2,
         "",
         HasSubstr("--max-answer-mb needs a whole number of MiB above 0, not '1.5'")},
        {{"--max-answer-mb", "-3"},
         2,
         "",
         HasSubstr("--max-answer-mb needs a whole number of MiB above 0, not '-3'")},
        {{"--max-answer-mb", "99999999999999999999"},
         2,
         "",
         HasSubstr(
             "--max-answer-mb needs a whole number of MiB above 0, not '99999999999999999999'")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(joined(row.arguments));
        const auto outcome = run(row.arguments);
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        EXPECT_EQ(outcome.out, row.out);
        EXPECT_THAT(outcome.err, row.err);
    }
}

} // namespace
