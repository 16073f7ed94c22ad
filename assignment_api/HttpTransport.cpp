#include "assignment_api/HttpTransport.h"

#include "BuildConstants.h"
#include "assignment_api/AnswerBody.h"
#include "platform/core/Errors.h"
#include "platform/core/Trimmed.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <mutex>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <optional>
#include <string_view>

namespace assignment {
namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

/// What a header line holds around its value and reason phrase, line break included.
std::string_view headerTrimmed(std::string_view text) {
    return platform::trimmed(text, " \t\r\n");
}

/// A status line may leave out its reason phrase; the usual one stands in for it then.
std::string standardReason(long status) {
    switch (status) {
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 407:
        return "Proxy Authentication Required";
    case 408:
        return "Request Timeout";
    case 415:
        return "Unsupported Media Type";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "HTTP error";
    }
}

/// What the answer brought. Only the final answer counts: a challenge (401, 407) or an interim
/// answer (100) has its own status line and headers, which must not leak into the final one's.
struct Exchange {
    explicit Exchange(std::size_t limit)
        : body(limit) {}

    AnswerBody body;
    bool tooLarge = false;
    std::string reason;
    std::optional<std::string> contentType;
    /// The size the answer announces; its body is read into one buffer of that size.
    std::optional<std::size_t> contentLength;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    if (exchange.contentLength) {
        exchange.body.expect(*exchange.contentLength);
    }
    if (!exchange.body.append(std::string_view(data, bytes))) {
        exchange.tooLarge = true;
        return 0;
    }
    return bytes;
}

/// The value of header `name` on `line`, when the line is that header.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':' ||
        lowerCase(line.substr(0, name.size())) != name) {
        return std::nullopt;
    }
    return headerTrimmed(line.substr(name.size() + 1));
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer begins: "HTTP/1.1 404 Not Found", the reason following the code.
        const auto codeStart = line.find(' ');
        const auto reasonStart =
            codeStart == std::string_view::npos ? codeStart : line.find(' ', codeStart + 1);
        exchange.reason = reasonStart == std::string_view::npos
                              ? std::string()
                              : std::string(headerTrimmed(line.substr(reasonStart + 1)));
        exchange.contentType.reset();
        exchange.contentLength.reset();
    } else if (const auto type = headerValue(line, "content-type")) {
        exchange.contentType = std::string(*type);
    } else if (const auto length = headerValue(line, "content-length")) {
        std::size_t announced = 0;
        const auto [end, failed] =
            std::from_chars(length->data(), length->data() + length->size(), announced);
        if (failed == std::errc::result_out_of_range ||
            (failed == std::errc() && announced > exchange.body.bound())) {
            // Refused before a byte of it is read: returning less than the line aborts.
            exchange.tooLarge = true;
            return 0;
        }
        if (failed == std::errc() && end == length->data() + length->size()) {
            exchange.contentLength = announced;
        }
    }
    return size * count;
}

struct CaFile {
    const std::string* path = nullptr;
    bool unreadable = false;
};

/// Adds the extra CA file to the store libcurl already filled from the system's trust store.
CURLcode addExtraCa(CURL*, void* sslContext, void* user) {
    const auto& path = *static_cast<CaFile*>(user)->path;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (store == nullptr || X509_STORE_load_file(store, path.c_str()) != 1) {
        // libcurl only says that the callback failed; the call's message names the file.
        static_cast<CaFile*>(user)->unreadable = true;
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

[[noreturn]] void throwTransportFailure(const std::string& reason, const HttpPost& request) {
    throw platform::Exception(reason + " - URL:" + urlForDisplay(request.url) +
                              " - SOAPAction:" + request.soapAction);
}

void check(CURLcode code, const HttpPost& request) {
    if (code != CURLE_OK) {
        throwTransportFailure(curl_easy_strerror(code), request);
    }
}

} // namespace

std::string urlForDisplay(const std::string& url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        return url;
    }
    const auto authorityStart = schemeEnd + 3;
    const auto authorityEnd = url.find_first_of("/?#", authorityStart);
    const auto at = url.rfind('@', authorityEnd == std::string::npos ? url.size() : authorityEnd);
    if (at == std::string::npos || at < authorityStart) {
        return url;
    }
    const auto colon = url.find(':', authorityStart);
    if (colon == std::string::npos || colon > at) {
        return url;
    }
    return url.substr(0, colon + 1) + "***" + url.substr(at);
}

std::string postSoapMessage(const HttpPost& request, const HttpSettings& settings) {
    initialiseCurlOnce();

    const std::string soapActionHeader = "SOAPAction: \"" + request.soapAction + "\"";
    HeaderList headers;
    for (const char* line :
         {soapActionHeader.c_str(), "Content-Type: text/xml; charset=\"utf-8\"", "Expect:"}) {
        curl_slist* extended = curl_slist_append(headers.get(), line);
        if (extended == nullptr) {
            throwTransportFailure("Out of memory", request);
        }
        // The old head is the new list's first node: hand it over rather than free it.
        static_cast<void>(headers.release());
        headers.reset(extended);
    }
    const std::string userAgent = "Adjustrack Check Utility/" + std::string(valmor::build::Version);

    Exchange exchange(settings.maxAnswerBytes);
    char errorText[CURL_ERROR_SIZE] = {};
    CaFile caFile{&settings.extraCaFile};

    // Declared last so that the handle goes before everything it points to.
    const CurlHandle curl(curl_easy_init());
    if (!curl) {
        throwTransportFailure("Out of memory", request);
    }
    CURL* const handle = curl.get();

    check(curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str()), request);
    check(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"), request);
    check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText), request);
    check(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L), request);
    check(curl_easy_setopt(handle, CURLOPT_POST, 1L), request);
    // HTTP/1.1 keeps the server's own reason phrase, which failure messages quote.
    check(curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1), request);
    check(curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data()), request);
    check(curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(request.body.size())),
          request);
    check(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()), request);
    check(curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent.c_str()), request);
    check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody), request);
    check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange), request);
    check(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader), request);
    check(curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange), request);
    check(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                           static_cast<long>(settings.connectTimeout.count())),
          request);
    check(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                           static_cast<long>(settings.totalTimeout.count())),
          request);
    // Certificates are checked in full (these are libcurl's defaults, stated so they stay).
    check(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L), request);
    check(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L), request);
    if (!settings.extraCaFile.empty()) {
        check(curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, addExtraCa), request);
        check(curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &caFile), request);
    }
    if (!request.userName.empty() || !request.password.empty()) {
        // The credentials only answer the server's challenge; they never enter the message.
        check(curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST),
              request);
        check(curl_easy_setopt(handle, CURLOPT_USERNAME, request.userName.c_str()), request);
        check(curl_easy_setopt(handle, CURLOPT_PASSWORD, request.password.c_str()), request);
    }
    // A proxy's credentials come with its configured URL. Offering Digest as well as Basic
    // makes libcurl wait for the proxy's challenge and answer it in the scheme the proxy asks.
    check(curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST), request);

    const CURLcode outcome = curl_easy_perform(handle);
    if (exchange.tooLarge) {
        throwTransportFailure("The answer is larger than " +
                                  std::to_string(settings.maxAnswerBytes) + " bytes",
                              request);
    }
    if (caFile.unreadable) {
        throwTransportFailure("No certificate could be read from \"" + settings.extraCaFile + "\"",
                              request);
    }
    if (outcome != CURLE_OK) {
        throwTransportFailure(errorText[0] != '\0' ? std::string(errorText)
                                                   : std::string(curl_easy_strerror(outcome)),
                              request);
    }

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status != 500) {
        const std::string reason =
            exchange.reason.empty() ? standardReason(status) : exchange.reason;
        throw platform::Exception(reason + " (" + std::to_string(status) + ") - '" +
                                  urlForDisplay(request.url) + "'");
    }

    if (exchange.contentType) {
        const std::string type = lowerCase(*exchange.contentType);
        if (type == "text/plain" || type == "text/html") {
            throw platform::Exception("Received content of invalid Content-Type setting: " +
                                      *exchange.contentType + " - SOAP expects \"text/xml\"");
        }
    }
    return exchange.body.take();
}

} // namespace assignment
