/*
 * Runs a small HTTP server on a loopback port inside the test process, so that a test controls the
 * exact text a client receives. One background thread accepts a connection, cuts its bytes into
 * requests, records them under a mutex and passes each to the handler, which answers through a
 * send callback. The destructor stops that thread by writing a byte to a pipe, which is polled
 * both while waiting for a connection and while waiting for request bytes.
 */
#include "tests/assignment_api/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace assignment_testing {
namespace {

/// How long the server waits for a client's next bytes before giving up on it, so that a test
/// whose client misbehaves fails instead of hanging.
constexpr int kPatienceMs = 10000;

// send() may accept only part of the text, so the loop resumes at the first unsent byte.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would kill the
// test process.
bool sendAll(int fd, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto sent = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        at += static_cast<std::size_t>(sent);
    }
    return true;
}

/// Reads one request from `connection` into `request`; false when the client has gone.
bool readRequest(int connection, int stopFd, std::string& pending, SeenRequest& request) {
    std::size_t headerEnd = std::string::npos;
    std::size_t wanted = std::string::npos;
    while (true) {
        if (headerEnd == std::string::npos) {
            headerEnd = pending.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                std::size_t lineEnd = pending.find("\r\n");
                const std::string requestLine = pending.substr(0, lineEnd);
                const auto space = requestLine.find(' ');
                const auto secondSpace = requestLine.find(' ', space + 1);
                request.method = requestLine.substr(0, space);
                request.path = requestLine.substr(space + 1, secondSpace - space - 1);
                std::size_t contentLength = 0;
                // The last header's line ending is also the first half of the blank line, so
                // lineEnd reaches headerEnd exactly there. A request without headers starts with
                // the two equal and skips the loop.
                while (lineEnd < headerEnd) {
                    const std::size_t next = pending.find("\r\n", lineEnd + 2);
                    const std::string line = pending.substr(lineEnd + 2, next - lineEnd - 2);
                    const auto colon = line.find(':');
                    if (colon != std::string::npos) {
                        const std::string name = line.substr(0, colon);
                        const auto valueStart = line.find_first_not_of(' ', colon + 1);
                        const std::string value =
                            valueStart == std::string::npos ? "" : line.substr(valueStart);
                        request.headers.emplace(name, value);
                    }
                    lineEnd = next;
                }
                if (const auto length = request.headers.find("Content-Length");
                    length != request.headers.end()) {
                    contentLength = std::stoul(length->second);
                }
                // For "POST /a HTTP/1.1", "Content-Length: 5" and the body "hello", headerEnd is
                // 35 and wanted is 35 + 4 + 5 = 44. Without a length the request ends at the blank
                // line.
                wanted = headerEnd + 4 + contentLength;
            }
        }
        if (wanted != std::string::npos && pending.size() >= wanted) {
            request.body = pending.substr(headerEnd + 4, wanted - headerEnd - 4);
            // Bytes past this request stay in pending, where the next call looks before it waits
            // on the socket.
            pending.erase(0, wanted);
            return true;
        }
        pollfd waiting[2] = {{connection, POLLIN, 0}, {stopFd, POLLIN, 0}};
        // The stop byte is only polled, not read, so it still wakes serve() after this call gives
        // up.
        if (::poll(waiting, 2, kPatienceMs) <= 0 || (waiting[1].revents & POLLIN) != 0) {
            return false;
        }
        char buffer[8192];
        const auto got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

std::string rawAnswer(const std::string& statusLine, const std::vector<std::string>& headers,
                      const std::string& body) {
    std::string text = statusLine + "\r\n";
    for (const auto& header : headers) {
        text += header + "\r\n";
    }
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return text;
}

RawHttpServer::RawHttpServer(Handler handler)
    : RawHttpServer(StreamingHandler(
          [handler = std::move(handler)](const SeenRequest& request, const Sender& send) {
              send(handler(request));
          })) {}

RawHttpServer::RawHttpServer(StreamingHandler handler)
    : handler_(std::move(handler)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which lets the system pick a free one; getsockname() then reads back
    // the choice.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 4) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe(stopPipe_) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last because serve() uses the handler, the socket and the pipe.
    thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
    const char stop = 's';
    [[maybe_unused]] const auto written = ::write(stopPipe_[1], &stop, 1);
    // The thread polls these descriptors until it ends, so they may be closed only after the join.
    thread_.join();
    ::close(socket_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

void RawHttpServer::serve() {
    while (true) {
        pollfd waiting[2] = {{socket_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(waiting, 2, -1) <= 0 || (waiting[1].revents & POLLIN) != 0) {
            return;
        }
        const int connection = ::accept(socket_, nullptr, nullptr);
        if (connection >= 0) {
            converse(connection);
            ::close(connection);
        }
    }
}

// Serves successive requests on one connection until reading or sending fails; other clients wait
// meanwhile.
void RawHttpServer::converse(int connection) {
    std::string pending;
    SeenRequest request;
    while (readRequest(connection, stopPipe_[0], pending, request)) {
        {
            // Recorded before the handler runs, so a client that has its answer can already find
            // the request in requests().
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        bool open = true;
        handler_(request, [&](const std::string& piece) {
            // After one failed send, later pieces are skipped and the handler keeps getting false.
            open = open && sendAll(connection, piece);
            return open;
        });
        if (!open) {
            return;
        }
        request = SeenRequest();
    }
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<SeenRequest> RawHttpServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

} // namespace assignment_testing
