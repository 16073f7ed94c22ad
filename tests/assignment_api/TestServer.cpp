/*
 * Runs loopback servers inside the test process, each with its work on a background thread.
 * TestServer binds its port in the constructor, then lets httplib's loop run on the thread; each
 * POST or GET is recorded under the mutex and then passed to the test's handler. SilentPort works
 * on a bare socket instead, to play a peer that accepts a connection but sends no HTTP. Both
 * destructors stop the thread and join it before the members it uses go away.
 */
#include "tests/assignment_api/TestServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace assignment_testing {
namespace {

/// A listening socket on 127.0.0.1 with an ephemeral port.
int listenOnLoopback(int& port) {
    // The port is left at 0 so that the kernel picks a free one; getsockname() then writes the
    // chosen port back into `address`.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

// Gives "" for a header that is absent as well as for one sent empty; headerCount() tells the two
// apart and also shows duplicates.
std::string SeenRequest::header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

std::size_t SeenRequest::headerCount(const std::string& name) const {
    return headers.count(name);
}

TestServer::TestServer(Handler handler)
    : server_(std::make_unique<httplib::Server>())
    , scheme_("http") {
    start(std::move(handler));
}

TestServer::TestServer(const CertifiedKey& identity, Handler handler)
    : server_(std::make_unique<httplib::SSLServer>(identity.certificate.c_str(),
                                                   identity.privateKey.c_str()))
    , scheme_("https") {
    // Checked before start(), so a certificate or key that does not load is reported before any
    // thread exists.
    if (!server_->is_valid()) {
        throw std::runtime_error("cannot set up the HTTPS test server");
    }
    start(std::move(handler));
}

void TestServer::start(Handler handler) {
    auto recording = [this, handler = std::move(handler)](const httplib::Request& request,
                                                          httplib::Response& response) {
        {
            // httplib calls handlers on its worker threads. The lock ends before the handler runs,
            // so a slow handler does not block requests(), and a request is on record before its
            // answer goes out.
            const std::lock_guard lock(mutex_);
            requests_.push_back({request.method, request.path, request.headers, request.body});
        }
        handler(request, response);
    };
    server_->Post(".*", recording);
    server_->Get(".*", recording);
    // An idle kept-open connection is given up after one second, which keeps the destructor's wait
    // short.
    server_->set_keep_alive_timeout(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    // The port is already bound and listening here, so a client that connects before the loop
    // starts waits in the queue instead of being refused.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

TestServer::~TestServer() {
    // stop() does nothing until the loop runs, so wait for it to have started.
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_->stop();
    thread_.join();
}

std::string TestServer::url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<SeenRequest> TestServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

TestServer::Handler TestServer::canned(int status, std::string contentType, std::string body) {
    // The strings are captured by value because the handler outlives this call.
    return [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content(body, contentType.c_str());
    };
}

SilentPort::SilentPort(Behaviour behaviour)
    : socket_(listenOnLoopback(port_)) {
    // No thread is needed: the kernel completes the TCP handshake for the backlog, so a client
    // connects and then waits for an answer.
    if (behaviour == Behaviour::neverAnswer) {
        return;
    }
    thread_ = std::thread([this] {
        // One connection is all a test makes; give up after a while so the test cannot hang.
        pollfd waiting{socket_, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) != 1) {
            return;
        }
        // The destructor's shutdown() also ends the poll above; accept() then fails and the thread
        // leaves.
        const int connection = ::accept(socket_, nullptr, nullptr);
        if (connection < 0) {
            return;
        }
        char buffer[4096];
        pollfd reading{connection, POLLIN, 0};
        // The request is read before closing, since closing with unread input resets a TCP
        // connection on Linux instead of ending it normally.
        if (::poll(&reading, 1, 10000) == 1) {
            [[maybe_unused]] const auto ignored = ::recv(connection, buffer, sizeof buffer, 0);
        }
        ::close(connection);
    });
}

SilentPort::~SilentPort() {
    ::shutdown(socket_, SHUT_RDWR); // wakes the thread when no one ever connected
    // With neverAnswer there is no thread to join. The socket is closed after the join, so the
    // thread cannot use a descriptor number that has been given out again.
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(socket_);
}

} // namespace assignment_testing
