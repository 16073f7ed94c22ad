// The client object against real HTTP(S) servers on the loopback interface.
#include "assignment_api/HTTPRIO.h"
#include "assignment_api/SoapFault.h"
#include "assignment_api/SoapNames.h"
#include "tests/assignment_api/RawHttpServer.h"
#include "tests/assignment_api/TestPki.h"
#include "tests/assignment_api/TestServer.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <openssl/evp.h>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace assignment {
namespace {

using assignment_testing::CertifiedKey;
using assignment_testing::rawAnswer;
using assignment_testing::RawHttpServer;
using assignment_testing::SeenRequest;
using assignment_testing::SilentPort;
using assignment_testing::TestPki;
using assignment_testing::TestServer;
using testing::HasSubstr;
using testing::Not;
using testing_support::failureOf;

const std::string Action = "urn:test:ping/Ping";

void writePing(pugi::xml_node body) {
    body.append_child("Ping").append_attribute("xmlns") = "urn:test:ping";
}

std::string envelope(const std::string& bodyContent) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<SOAP-ENV:Body>" +
           bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

/// Substitutes the server's URL for "{url}" in an expected message.
std::string withUrl(std::string text, const std::string& url) {
    for (auto at = text.find("{url}"); at != std::string::npos; at = text.find("{url}")) {
        text.replace(at, 5, url);
    }
    return text;
}

class HttpClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing_support::TempDir();
        pki_ = new TestPki(folder_->path());
    }
    static void TearDownTestSuite() {
        delete pki_;
        delete folder_;
    }

    /// A client that trusts the test CA and points at `url`.
    THTTPRIO clientFor(const std::string& url) const {
        THTTPRIO client;
        client.Settings().extraCaFile = pki_->caCertificate.string();
        client.SetURL(url);
        return client;
    }

    /// The local name of the result element, or "(null)" for the null result.
    static std::string resultOf(THTTPRIO& client) {
        const auto answer = client.Invoke(Action, writePing);
        return answer->result ? std::string(localName(answer->result)) : "(null)";
    }

    static const TestPki& pki() { return *pki_; }
    static const testing_support::TempDir& folder() { return *folder_; }

private:
    static testing_support::TempDir* folder_;
    static TestPki* pki_;
};

testing_support::TempDir* HttpClientTest::folder_ = nullptr;
TestPki* HttpClientTest::pki_ = nullptr;

TEST_F(HttpClientTest, PostsTheEnvelopeWithTheSoapHeadersOverHttpAndHttps) {
    const std::string answer = envelope("<PingResponse xmlns=\"urn:test:ping\"/>");
    TestServer http(TestServer::canned(200, "text/xml; charset=utf-8", answer));
    TestServer https(pki().good, TestServer::canned(200, "text/xml; charset=utf-8", answer));

    for (const TestServer* server : {&http, &https}) {
        SCOPED_TRACE(server->url());
        auto client = clientFor(server->url());
        EXPECT_EQ(resultOf(client), "PingResponse");

        const auto requests = server->requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& request = requests.front();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/adjustrack/soap");
        EXPECT_EQ(request.headerCount("SOAPAction"), 1u);
        EXPECT_EQ(request.header("SOAPAction"), "\"" + Action + "\"");
        EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=\"utf-8\"");
        EXPECT_EQ(request.headerCount("Authorization"), 0u);
        EXPECT_EQ(request.body, buildRequestEnvelope(writePing));
    }
}

struct AnswerCase {
    const char* name;
    int status;
    const char* contentType;
    std::string body;
    /// "{url}" stands for the server's URL.
    std::string expectedFailure;
    /// Local name of the result element, or "(null)"; used when no failure is expected.
    std::string expectedResult;
};

const std::string Fault = "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                          "<faultstring>Login failed for adjuster</faultstring>"
                          "<detail><reason>locked</reason></detail></SOAP-ENV:Fault>";

std::vector<AnswerCase> answerCases() {
    const std::string ok = envelope("<PingResponse xmlns=\"urn:test:ping\"/>");
    return {
        {"any single child is the result", 200, "text/xml", envelope("<Whatever/>"), "",
         "Whatever"},
        {"content type with parameters is accepted", 200, "text/html; charset=utf-8", ok, "",
         "PingResponse"},
        {"unknown content type is accepted", 200, "application/soap+xml", ok, "", "PingResponse"},
        {"500 without fault is read on", 500, "text/xml", ok, "", "PingResponse"},
        {"404", 404, "text/html", "<html>gone</html>", "Not Found (404) - '{url}'", ""},
        {"302", 302, "text/xml", ok, "Found (302) - '{url}'", ""},
        {"503", 503, "text/xml", ok, "Service Unavailable (503) - '{url}'", ""},
        {"500 with a fault", 500, "text/xml", envelope(Fault), "Login failed for adjuster", ""},
        {"text/html", 200, "text/html", ok,
         "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\"",
         ""},
        {"TEXT/PLAIN in capitals", 200, "TEXT/PLAIN", ok,
         "Received content of invalid Content-Type setting: TEXT/PLAIN - SOAP expects \"text/xml\"",
         ""},
        {"malformed XML", 200, "text/xml", "<a><b></a>", "Start-end tags mismatch", ""},
        {"empty answer", 200, "text/xml", "", "Invalid SOAP Response", ""},
        {"only a comment", 200, "text/xml", "<!-- nothing -->", "Invalid SOAP Response", ""},
        {"SOAP 1.2 envelope", 200, "text/xml",
         "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
         "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, "
         "http://www.w3.org/2003/05/soap-envelope:Envelope found",
         ""},
        {"not an envelope", 200, "text/xml", "<PingResponse/>",
         "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, "
         ":PingResponse found",
         ""},
        {"envelope without children", 200, "text/xml",
         "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\">  </Envelope>",
         "Invalid SOAP request", ""},
        {"two bodies", 200, "text/xml",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><A/></s:Body>"
         "<s:Body><B/></s:Body></s:Envelope>",
         "Invalid SOAP response", ""},
        {"two headers", 200, "text/xml",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header/>"
         "<s:Header/><s:Body><A/></s:Body></s:Envelope>",
         "Invalid SOAP response", ""},
        {"header and body, default namespace", 200, "text/xml",
         "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Header><Session/>"
         "</Header><Body><A/></Body></Envelope>",
         "", "A"},
        {"no body", 200, "text/xml",
         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header/>"
         "</s:Envelope>",
         "", "(null)"},
        {"empty body", 200, "text/xml", envelope(""), "", "(null)"},
        {"nil result", 200, "text/xml", envelope("<PingResponse xsi:nil=\"true\"/>"), "", "(null)"},
        {"nil result as 1", 200, "text/xml", envelope("<PingResponse xsi:nil=\"1\"/>"), "",
         "(null)"},
        {"nil attribute outside the instance namespace", 200, "text/xml",
         envelope("<PingResponse xmlns:x=\"urn:other\" x:nil=\"true\"/>"), "", "PingResponse"},
        {"several children without a result", 200, "text/xml", envelope("<A/><B/>"), "", "(null)"},
        {"several children with a return", 200, "text/xml", envelope("<A/><RETURN/><Result/>"), "",
         "RETURN"},
    };
}

TEST_F(HttpClientTest, ReadsOrRejectsEachKindOfAnswer) {
    for (const auto& row : answerCases()) {
        SCOPED_TRACE(row.name);
        TestServer server(pki().good, TestServer::canned(row.status, row.contentType, row.body));
        auto client = clientFor(server.url());
        if (row.expectedFailure.empty()) {
            EXPECT_EQ(resultOf(client), row.expectedResult);
        } else {
            EXPECT_EQ(failureOf([&] { resultOf(client); }),
                      withUrl(row.expectedFailure, server.url()));
        }
    }
}

TEST_F(HttpClientTest, AFaultKeepsItsCodeActorAndDetail) {
    TestServer server(pki().good, TestServer::canned(500, "text/xml", envelope(Fault)));
    auto client = clientFor(server.url());
    try {
        resultOf(client);
        FAIL() << "the fault did not fail the call";
    } catch (const ERemotableException& fault) {
        EXPECT_STREQ(fault.what(), "Login failed for adjuster");
        EXPECT_EQ(fault.faultCode(), "SOAP-ENV:Server");
        EXPECT_EQ(fault.faultActor(), "");
        EXPECT_EQ(fault.detail(), "<reason>locked</reason>");
    }
}

TEST_F(HttpClientTest, DeclaredEntitiesAreNeverExpanded) {
    testing_support::TempDir folder;
    const auto secret = folder.write("secret.txt", "TOP-SECRET-CONTENT");
    const std::string doctype =
        "<!DOCTYPE Envelope [<!ENTITY xxe SYSTEM \"file://" + secret.string() +
        "\"><!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>";
    const std::string answer =
        "<?xml version=\"1.0\"?>" + doctype +
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
        "<faultstring>[&xxe;][&g;]</faultstring></s:Fault></s:Body></s:Envelope>";
    TestServer server(pki().good, TestServer::canned(500, "text/xml", answer));
    auto client = clientFor(server.url());

    const std::string message = failureOf([&] { resultOf(client); });
    EXPECT_THAT(message, Not(HasSubstr("TOP-SECRET")));
    EXPECT_EQ(message, "[&xxe;][&g;]");
}

std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

/// The name="value" (or name=value) pairs of a Digest Authorization header.
std::map<std::string, std::string> digestParameters(const std::string& header) {
    std::map<std::string, std::string> parameters;
    const std::regex pair(R"re((\w+)=(?:"([^"]*)"|([^,\s]+)))re");
    for (std::sregex_iterator it(header.begin(), header.end(), pair), end; it != end; ++it) {
        parameters[(*it)[1]] = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
    }
    return parameters;
}

constexpr const char* kUser = "adjuster7";
constexpr const char* kPassword = "s3cret-Pass";
constexpr const char* kRealm = "Adjustrack";
constexpr const char* kNonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";

// base64("adjuster7:s3cret-Pass")
constexpr const char* kBasicCredentials = "Basic YWRqdXN0ZXI3OnMzY3JldC1QYXNz";

const std::string kBasicChallenge = std::string("Basic realm=\"") + kRealm + "\"";
const std::string kDigestChallenge = std::string("Digest realm=\"") + kRealm +
                                     "\", qop=\"auth\", algorithm=MD5, nonce=\"" + kNonce +
                                     "\", opaque=\"5ccc069c403ebaf9\"";

/// Whether a Digest Authorization header is the one the test computes itself from the password.
bool digestAccepts(const std::string& method, const std::string& path, const std::string& header) {
    if (!header.starts_with("Digest ")) {
        return false;
    }
    auto p = digestParameters(header.substr(7));
    const std::string ha1 = md5Hex(std::string(kUser) + ":" + kRealm + ":" + kPassword);
    const std::string ha2 = md5Hex(method + ":" + p["uri"]);
    const std::string expected =
        md5Hex(ha1 + ":" + kNonce + ":" + p["nc"] + ":" + p["cnonce"] + ":" + p["qop"] + ":" + ha2);
    return p["username"] == kUser && p["realm"] == kRealm && p["nonce"] == kNonce &&
           p["qop"] == "auth" && p["uri"] == path && p["response"] == expected;
}

/// Answers only requests that carry the right Basic credentials.
void basicGate(const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Authorization") == kBasicCredentials) {
        response.set_content(envelope("<PingResponse/>"), "text/xml");
        return;
    }
    response.status = 401;
    response.set_header("WWW-Authenticate", kBasicChallenge);
    response.set_content("denied", "text/plain");
}

/// Answers only requests whose Digest response is right.
void digestGate(const httplib::Request& request, httplib::Response& response) {
    if (digestAccepts(request.method, request.path, request.get_header_value("Authorization"))) {
        response.set_content(envelope("<PingResponse/>"), "text/xml");
        return;
    }
    response.status = 401;
    response.set_header("WWW-Authenticate", kDigestChallenge);
    response.set_content("denied", "text/plain");
}

/// How a gate in front of the service asks for credentials, and how it checks them.
struct Gate {
    const char* name;
    bool isProxy;
    std::function<bool(const SeenRequest&)> accepts;
};

const Gate kBasicServer{"Basic", false, [](const SeenRequest& request) {
                            return request.header("Authorization") == kBasicCredentials;
                        }};
const Gate kDigestServer{"Digest", false, [](const SeenRequest& request) {
                             return digestAccepts(request.method, request.path,
                                                  request.header("Authorization"));
                         }};
const Gate kBasicProxy{"proxy", true, [](const SeenRequest& request) {
                           return request.header("Proxy-Authorization") == kBasicCredentials;
                       }};

/// A gate that challenges with a text/plain 401 (407 as a proxy) and then, standing in for
/// the service, gives the answer with `finalType`, or with no Content-Type when it is empty.
RawHttpServer::Handler challengeThenAnswer(const Gate& gate, const std::string& finalType) {
    return [gate, finalType](const SeenRequest& request) {
        if (gate.accepts(request)) {
            std::vector<std::string> headers;
            if (!finalType.empty()) {
                headers.push_back("Content-Type: " + finalType);
            }
            return rawAnswer("HTTP/1.1 200 OK", headers, envelope("<PingResponse/>"));
        }
        const std::string challenge =
            gate.name == std::string("Digest") ? kDigestChallenge : kBasicChallenge;
        if (gate.isProxy) {
            return rawAnswer("HTTP/1.1 407 Proxy Authentication Required",
                             {"Proxy-Authenticate: " + challenge, "Content-Type: text/plain"},
                             "proxy login needed");
        }
        return rawAnswer("HTTP/1.1 401 Unauthorized",
                         {"WWW-Authenticate: " + challenge, "Content-Type: text/plain"}, "denied");
    };
}

/// Points libcurl's proxy variables at `proxyUrl` for the life of the object.
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(const std::string& proxyUrl) {
        for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "NO_PROXY"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value == nullptr ? std::optional<std::string>()
                                                       : std::optional<std::string>(value));
            ::unsetenv(name);
        }
        ::setenv("http_proxy", proxyUrl.c_str(), 1);
    }
    ~ProxyEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(HttpClientTest, AnswersBasicAndDigestChallengesWithoutPuttingTheCredentialsInTheMessage) {
    struct Case {
        const char* name;
        TestServer::Handler gate;
        const char* authorizationScheme;
    };
    for (const auto& row :
         {Case{"Basic", basicGate, "Basic "}, Case{"Digest", digestGate, "Digest "}}) {
        SCOPED_TRACE(row.name);
        TestServer server(pki().good, row.gate);
        auto client = clientFor(server.url());
        client.SetUserName(kUser);
        client.SetPassword(kPassword);
        EXPECT_EQ(resultOf(client), "PingResponse");

        const auto requests = server.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_THAT(requests.back().header("Authorization"),
                    testing::StartsWith(row.authorizationScheme));
        for (const auto& request : requests) {
            EXPECT_THAT(request.body, Not(HasSubstr(kPassword)));
            EXPECT_THAT(request.body, Not(HasSubstr(kUser)));
        }

        client.SetPassword("wrong");
        EXPECT_EQ(failureOf([&] { resultOf(client); }),
                  "Unauthorized (401) - '" + server.url() + "'");
    }
}

// The challenge carries its own status line, reason and Content-Type; only those of the answer
// that follows it may judge the call.
TEST_F(HttpClientTest, TheAnswerAfterAChallengeIsJudgedByItsOwnHeadersOnly) {
    struct Case {
        const Gate& gate;
        const char* finalType;
        const char* expectedFailure;
    };
    const char* const htmlRefused =
        "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\"";
    const Case rows[] = {
        {kBasicServer, "", "no failure"},          {kDigestServer, "", "no failure"},
        {kBasicProxy, "", "no failure"},           {kBasicServer, "text/html", htmlRefused},
        {kDigestServer, "text/xml", "no failure"}, {kBasicProxy, "text/html", htmlRefused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.gate.name) + ", final Content-Type '" + row.finalType + "'");
        RawHttpServer server(challengeThenAnswer(row.gate, row.finalType));
        std::optional<ProxyEnvironment> proxy;
        std::string url = server.url();
        if (row.gate.isProxy) {
            proxy.emplace("http://" + std::string(kUser) + ":" + kPassword + "@" +
                          server.url("").substr(7));
            url = "http://service.invalid/adjustrack/soap";
        }
        auto client = clientFor(url);
        client.SetUserName(kUser);
        client.SetPassword(kPassword);

        std::string result = "(none)";
        EXPECT_EQ(failureOf([&] { result = resultOf(client); }), row.expectedFailure);
        EXPECT_EQ(result,
                  row.expectedFailure == std::string("no failure") ? "PingResponse" : "(none)");
        const auto requests = server.requests();
        if (requests.size() != 2u) {
            ADD_FAILURE() << requests.size() << " requests: the challenge was not met";
            continue;
        }
        EXPECT_FALSE(row.gate.accepts(requests.front()));
        EXPECT_TRUE(row.gate.accepts(requests.back()));
    }
}

TEST_F(HttpClientTest, RefusesCertificatesThatAreUntrustedExpiredOrForAnotherHost) {
    struct Case {
        const char* name;
        const CertifiedKey& identity;
        bool trustTestCa;
        const char* reason;
    };
    const Case rows[] = {
        {"untrusted", pki().good, false, "SSL certificate problem: unable to get local issuer"},
        {"expired", pki().expired, true, "SSL certificate problem: certificate has expired"},
        {"wrong host", pki().wrongHost, true, "SSL: no alternative certificate subject name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestServer server(row.identity, TestServer::canned(200, "text/xml", envelope("<A/>")));
        auto client = clientFor(server.url());
        if (!row.trustTestCa) {
            client.Settings().extraCaFile.clear();
        }
        const std::string message = failureOf([&] { resultOf(client); });
        EXPECT_THAT(message, testing::StartsWith(row.reason));
        EXPECT_THAT(message,
                    testing::EndsWith(" - URL:" + server.url() + " - SOAPAction:" + Action));
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST_F(HttpClientTest, AnUnreadableExtraCaFileFailsTheCallInsteadOfBeingIgnored) {
    TestServer server(pki().good, TestServer::canned(200, "text/xml", envelope("<A/>")));
    auto client = clientFor(server.url());
    const std::string notCertificates = folder().write("notes.txt", "not a certificate\n").string();
    for (const std::string& file : {std::string("/nonexistent/ca.pem"), notCertificates}) {
        SCOPED_TRACE(file);
        client.Settings().extraCaFile = file;
        const std::string message = failureOf([&] { resultOf(client); });
        // The message names the file, so that a mistyped path is found at once.
        EXPECT_THAT(message, testing::StartsWith("No certificate could be read from \"" + file +
                                                 "\" - URL:"));
        EXPECT_THAT(message,
                    testing::EndsWith(" - URL:" + server.url() + " - SOAPAction:" + Action));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, NetworkFailuresNameTheSystemErrorTheUrlAndTheAction) {
    SilentPort silent;
    SilentPort hangUp(SilentPort::Behaviour::hangUp);
    int closedPort = 0;
    {
        SilentPort gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        int port;
        const char* reason;
    };
    const Case rows[] = {
        {"server never answers", silent.port(), "Operation timed out after"},
        {"server hangs up", hangUp.port(), "Empty reply from server"},
        {"nothing listens", closedPort, "Failed to connect to 127.0.0.1 port"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string url = "http://127.0.0.1:" + std::to_string(row.port) + "/soap";
        auto client = clientFor(url);
        client.Settings().totalTimeout = std::chrono::seconds(1);
        const std::string message = failureOf([&] { resultOf(client); });
        EXPECT_THAT(message, testing::StartsWith(row.reason));
        EXPECT_THAT(message, testing::EndsWith(" - URL:" + url + " - SOAPAction:" + Action));
    }
}

TEST_F(HttpClientTest, AnAnswerBeyondTheSizeLimitEndsTheCall) {
    TestServer server(TestServer::canned(200, "text/xml", envelope(std::string(5000, ' '))));
    auto client = clientFor(server.url());
    client.Settings().maxAnswerBytes = 1000;
    EXPECT_EQ(failureOf([&] { resultOf(client); }), "The answer is larger than 1000 bytes - URL:" +
                                                        server.url() + " - SOAPAction:" + Action);
}

TEST_F(HttpClientTest, ByDefaultAnAnswerOfTensOfMegabytesIsRead) {
    // 40 MiB of layout around the response, more than a real answer of thousands of records.
    const std::string answer =
        envelope(std::string(40u << 20, ' ') + "<PingResponse xmlns=\"urn:test:ping\"/>");
    TestServer server(TestServer::canned(200, "text/xml", answer));
    auto client = clientFor(server.url());
    EXPECT_EQ(resultOf(client), "PingResponse");
}

/// One piece of a chunked body.
std::string chunk(const std::string& piece) {
    char size[24];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    return size + piece + "\r\n";
}

const std::string kChunkedHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";

TEST_F(HttpClientTest, AnAnswerThatAnnouncesNoSizeIsHeldInNoMoreThanItsBound) {
    // Left to double as it fills, the buffer of an answer that announces no size ends up to
    // twice as large as the answer; held within the bound, an answer that the bound refuses
    // (an endless one) costs no more than the bound either.
    struct Case {
        std::size_t bound;
        std::size_t piece;
    };
    const Case rows[] = {
        {std::size_t{3} << 20, 10000},
        {(std::size_t{5} << 20) + 7, 65536},
        {(std::size_t{2} << 20) - 1, 1000},
    };
    const std::string response = "<PingResponse xmlns=\"urn:test:ping\"/>";
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.bound) + " bytes in pieces of " +
                     std::to_string(row.piece));
        // Exactly as large as the bound allows.
        const std::string body =
            envelope(std::string(row.bound - envelope(response).size(), ' ') + response);
        RawHttpServer server([&](const SeenRequest&) {
            std::string answer = kChunkedHead;
            for (std::size_t at = 0; at < body.size(); at += row.piece) {
                answer += chunk(body.substr(at, row.piece));
            }
            return answer + "0\r\n\r\n";
        });
        auto client = clientFor(server.url());
        client.Settings().maxAnswerBytes = row.bound;
        const std::string answer = client.Post(Action, writePing);
        EXPECT_TRUE(answer == body);
        EXPECT_LE(answer.capacity(), row.bound);
    }
}

TEST_F(HttpClientTest, AnEndlessAnswerEndsTheCallAtTheBound) {
    constexpr std::size_t kBound = std::size_t{3} << 20;
    RawHttpServer server([](const SeenRequest&, const RawHttpServer::Sender& send) {
        const std::string piece = chunk(std::string(16384, ' '));
        bool open = send(kChunkedHead);
        // Ends by itself, long after a client that keeps its bound has hung up.
        for (std::size_t sent = 0; open && sent < 16 * kBound; sent += 16384) {
            open = send(piece);
        }
    });
    auto client = clientFor(server.url());
    client.Settings().maxAnswerBytes = kBound;
    EXPECT_EQ(failureOf([&] { resultOf(client); }),
              "The answer is larger than 3145728 bytes - URL:" + server.url() +
                  " - SOAPAction:" + Action);
}

TEST_F(HttpClientTest, AnAnswerAnnouncingMoreThanTheLimitEndsTheCallBeforeItsBodyArrives) {
    // The body never comes: only a client that stops at the announced size ends in time.
    RawHttpServer server([](const SeenRequest&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                           "Content-Length: 5000000\r\n\r\n<SOAP-ENV:Envelope");
    });
    auto client = clientFor(server.url());
    client.Settings().maxAnswerBytes = 1000;
    client.Settings().totalTimeout = std::chrono::seconds(5);
    EXPECT_EQ(failureOf([&] { resultOf(client); }), "The answer is larger than 1000 bytes - URL:" +
                                                        server.url() + " - SOAPAction:" + Action);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreTakenAndOnlySetUrlsAreCalled) {
    THTTPRIO client;
    client.SetURL("https://first.example/soap");
    for (const char* url : {"ftp://files.example/soap", "file:///etc/passwd",
                            "service.example/soap", "mailto:someone@example.com"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(failureOf([&] { client.SetURL(url); }),
                  std::string("Invalid url '") + url +
                      "' - only supports 'http' and 'https' schemes");
        EXPECT_EQ(client.URL(), "https://first.example/soap");
    }
    EXPECT_NO_THROW(client.SetURL("HTTPS://Second.example/soap"));
    EXPECT_NO_THROW(client.SetURL("http://third.example/soap"));

    client.SetURL("");
    EXPECT_EQ(failureOf([&] { resultOf(client); }), "No URL was specified for the service");
}

TEST_F(HttpClientTest, APasswordWrittenIntoTheUrlIsMaskedInMessages) {
    TestServer server(TestServer::canned(404, "text/html", "gone"));
    const std::string plain = server.url();
    const std::string withPassword = "http://agent:hunter2@" + plain.substr(7);
    auto client = clientFor(withPassword);
    EXPECT_EQ(failureOf([&] { resultOf(client); }),
              "Not Found (404) - 'http://agent:***@" + plain.substr(7) + "'");
    EXPECT_EQ(failureOf([&] { client.SetURL("ftp://agent:hunter2@files.example/"); }),
              "Invalid url 'ftp://agent:***@files.example/' - only supports 'http' and 'https' "
              "schemes");
}

} // namespace
} // namespace assignment
