// The connectivity probe's request against loopback addresses that answer, refuse or stay silent.
#include "platform/network/ConnectivityProbe.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A plain-http server on 127.0.0.1 answering every request with `status`.
class AnsweringServer {
public:
    // Binding happens here rather than in the thread, so the port is known and url() is usable as
    // soon as the constructor returns.
    explicit AnsweringServer(int status) {
        server_.Get(".*",
                    [this, status](const httplib::Request& request, httplib::Response& response) {
                        const std::lock_guard lock(mutex_);
                        // This runs on a server thread while the test thread may call agent(),
                        // hence the lock around the shared string.
                        agent_ = request.get_header_value("User-Agent");
                        response.status = status;
                        response.set_content(std::string(100000, 'x'), "text/html");
                    });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The socket listens already: requests made before the loop runs wait in its backlog.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~AnsweringServer() {
        // The loop in the thread returns only once the server is stopped, so joining first would
        // wait forever.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Empty until a request has arrived, or if that request carried no User-Agent.
    std::string agent() const {
        const std::lock_guard lock(mutex_);
        return agent_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string agent_;
};

// A socket on 127.0.0.1 that listens and never accepts (silent) or is closed again (refusing).
class DeafPort {
public:
    explicit DeafPort(bool keepListening) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port lets the kernel pick a free one; getsockname reads the choice back for
        // url().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(socket_, 4);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // While the socket listens, the kernel completes connections from the backlog, so a client
        // gets connected but never answered. Once it is closed, connecting to the port is refused
        // at once.
        if (!keepListening) {
            ::close(socket_);
            // Keeps the destructor from closing a descriptor number that may belong to something
            // else by then.
            socket_ = -1;
        }
    }
    ~DeafPort() {
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    // A copy would close the same descriptor a second time.
    DeafPort(const DeafPort&) = delete;
    DeafPort& operator=(const DeafPort&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int socket_ = -1;
    int port_ = 0;
};

bool probe(const std::string& url) {
    // The last value is false here and true only in TheSystemsVerdictComesFirst, where the
    // system's verdict is expected to decide.
    platform::InternetProbe probe({"Adjustrack Check Utility", 500ms, false});
    return probe.InternetAvailable(url);
}

TEST(ConnectivityProbeTest, OnlineWhenTheAddressGivesAnyAnswer) {
    for (const int status : {200, 301, 404, 503}) {
        SCOPED_TRACE(status);
        const AnsweringServer server(status);
        EXPECT_TRUE(probe(server.url()));
        // Proves that this server was really asked, so the result did not come from elsewhere.
        EXPECT_EQ(server.agent(), "Adjustrack Check Utility");
    }
}

TEST(ConnectivityProbeTest, OfflineWhenNothingAnswers) {
    const DeafPort refusing(false);
    EXPECT_FALSE(probe(refusing.url()));
    const DeafPort silent(true);
    EXPECT_FALSE(probe(silent.url()));
    // The top-level domain .invalid is reserved and never resolves, so this one fails at the name
    // lookup.
    EXPECT_FALSE(probe("http://name.invalid/"));
    // Only web addresses are opened.
    EXPECT_FALSE(probe("file:///etc/hostname"));
}

TEST(ConnectivityProbeTest, TheSystemsVerdictComesFirst) {
    // QCoreApplication keeps references to argc and argv, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "probe-test";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    const AnsweringServer server(200);
    // Whatever this machine's network information says (or none at all), it decides first.
    const bool systemSays = platform::systemMayBeOnline();
    platform::InternetProbe probe({"agent", 500ms, true});
    EXPECT_EQ(probe.InternetAvailable(server.url()), systemSays);
    // With a verdict of offline the server must not be contacted at all, which leaves its agent
    // empty; with online the request must have reached it.
    EXPECT_EQ(server.agent().empty(), !systemSays);
}

} // namespace
