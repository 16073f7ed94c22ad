// One SOAP message posted over HTTP(S) with libcurl, and the HTTP-level checks of its answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace assignment {

/// 1 GiB.
inline constexpr std::size_t kDefaultMaxAnswerBytes = std::size_t{1} << 30;

/// How the transport reaches the service. Proxies come from the environment (http_proxy,
/// https_proxy, no_proxy), as libcurl reads them.
struct HttpSettings {
    /// A PEM file of extra trusted certificates for a privately run service. It is added to
    /// the system's trust store, never in place of verification.
    std::string extraCaFile;
    /// libcurl would wait forever by default; a dead server must not freeze the caller.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds totalTimeout{std::chrono::seconds(120)};
    /// Answers beyond this size end the call instead of filling memory: a bound against a
    /// hostile or broken server, far above any real answer. The transfer stops as soon as the
    /// answer announces or reaches a larger size, and the answer's buffer never grows past it.
    std::size_t maxAnswerBytes = kDefaultMaxAnswerBytes;
};

struct HttpPost {
    std::string url;
    std::string userName;
    std::string password;
    std::string soapAction;
    std::string body;
};

/// Posts `request` and returns the answer body once status and content type passed the
/// checks; any failure throws platform::Exception with the message the caller shows.
std::string postSoapMessage(const HttpPost& request, const HttpSettings& settings);

/// The URL as it may appear in a message: a password written into it is masked.
std::string urlForDisplay(const std::string& url);

} // namespace assignment
