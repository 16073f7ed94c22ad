// A plain-HTTP server whose answers a test writes byte for byte: for header sets that a
// library server will not send (an answer without a Content-Type, say). On 127.0.0.1, an
// ephemeral port, stopped with the object.
#pragma once

#include "tests/assignment_api/TestServer.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace assignment_testing {

/// The status line, header lines and body of one answer, joined as they go on the wire.
std::string rawAnswer(const std::string& statusLine, const std::vector<std::string>& headers,
                      const std::string& body);

class RawHttpServer {
public:
    /// Returns the whole answer to one request (rawAnswer). Connections are kept alive, so a
    /// client may answer a challenge on the same connection.
    using Handler = std::function<std::string(const SeenRequest&)>;

    /// Sends one piece of an answer; false once the client has gone.
    using Sender = std::function<bool(const std::string& piece)>;
    /// Sends the answer to one request piece by piece: for answers too long to hold, such as
    /// one that never ends.
    using StreamingHandler = std::function<void(const SeenRequest&, const Sender&)>;

    explicit RawHttpServer(Handler handler);
    explicit RawHttpServer(StreamingHandler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string url(const std::string& path = "/adjustrack/soap") const;
    std::vector<SeenRequest> requests() const;

private:
    void serve();
    void converse(int connection);

    StreamingHandler handler_;
    int port_ = 0;
    int socket_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<SeenRequest> requests_;
};

} // namespace assignment_testing
