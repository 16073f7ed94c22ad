// HTTP(S) servers for the client tests: on 127.0.0.1, an ephemeral port, stopped with the object.
#pragma once

// The packaged library is built with TLS; its pkg-config flags define the matching macros
// (CPPHTTPLIB_OPENSSL_SUPPORT and the compressors), which must agree with the library.
#include "tests/assignment_api/TestPki.h"

#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace assignment_testing {

struct SeenRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;

    std::string header(const std::string& name) const;
    std::size_t headerCount(const std::string& name) const;
};

/// Serves every request with one handler and records what arrived.
class TestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    /// Plain HTTP.
    explicit TestServer(Handler handler);
    /// HTTPS with the given certificate.
    TestServer(const CertifiedKey& identity, Handler handler);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string url(const std::string& path = "/adjustrack/soap") const;
    std::vector<SeenRequest> requests() const;

    /// A handler that answers with a fixed status, content type and body.
    static Handler canned(int status, std::string contentType, std::string body);

private:
    void start(Handler handler);

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<SeenRequest> requests_;
};

/// A TCP port on 127.0.0.1 that never gives an HTTP answer.
class SilentPort {
public:
    enum class Behaviour {
        neverAnswer, ///< connections wait in the backlog, unanswered
        hangUp,      ///< the request is read and the connection closed without a word
    };

    explicit SilentPort(Behaviour behaviour = Behaviour::neverAnswer);
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }

private:
    int port_ = 0; // before socket_: the constructor fills it while making the socket
    int socket_ = -1;
    std::thread thread_;
};

} // namespace assignment_testing
