// Whether the computer is online, asked before a call to a remote service is worth trying.
#pragma once

#include <chrono>
#include <string>

namespace platform {

class ConnectivityProbe {
public:
    virtual ~ConnectivityProbe() = default;
    /// True when a service call is worth trying; `url` is a plain-http address that answers
    /// whenever the computer is online. Synchronous: it may block for its time-out.
    virtual bool InternetAvailable(const std::string& url) = 0;
};

/// The desktop's own verdict first, then a real request: when the system's network
/// information says the computer is disconnected the answer is false at once; otherwise (also
/// where the system has no network information) the address is opened and the answer is
/// whether any HTTP answer came back.
class InternetProbe final : public ConnectivityProbe {
public:
    struct Options {
        /// The User-Agent of the request.
        std::string agentName;
        /// Bounds the whole request, so that a silent network cannot freeze the caller.
        std::chrono::milliseconds timeout{std::chrono::seconds(10)};
        /// Whether the system's network information is asked before the address is opened.
        bool askSystemFirst = true;
    };

    explicit InternetProbe(Options options);
    bool InternetAvailable(const std::string& url) override;

    const Options& options() const { return options_; }

private:
    Options options_;
};

/// False only when the system's network information knows the computer is disconnected.
bool systemMayBeOnline();

/// Whether an HTTP request to `url` gets any answer (whatever its status) within `timeout`.
bool urlAnswers(const std::string& url, const std::string& agentName,
                std::chrono::milliseconds timeout);

} // namespace platform
