/*
 * Decides whether a service call is worth trying: the system's network information may rule it out
 * at once, otherwise one HTTP request through libcurl has to bring back a status code.
 * InternetAvailable chains the two free functions, which also work alone. Each does its one-time
 * library set-up in a function-local static, on first use.
 */
#include "platform/network/ConnectivityProbe.h"

#include <QNetworkInformation>

#include <curl/curl.h>

#include <memory>
#include <utility>

namespace platform {

namespace {

// The probe needs the status line only; refusing the body ends the transfer early.
std::size_t refuseBody(char*, std::size_t, std::size_t, void*) {
    return 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

} // namespace

InternetProbe::InternetProbe(Options options)
    : options_(std::move(options)) {}

bool InternetProbe::InternetAvailable(const std::string& url) {
    if (options_.askSystemFirst && !systemMayBeOnline()) {
        return false;
    }
    return urlAnswers(url, options_.agentName, options_.timeout);
}

bool systemMayBeOnline() {
    // Loading is done once; later calls return the backend already loaded (or none).
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* information = loaded ? QNetworkInformation::instance() : nullptr;
    return information == nullptr ||
           information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool urlAnswers(const std::string& url, const std::string& agentName,
                std::chrono::milliseconds timeout) {
    // Runs once, even when several threads arrive together; a set-up that failed is not tried
    // again.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) {
        return false;
    }
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        return false;
    }
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agentName.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, refuseBody);
    // The result code cannot decide here: refusing the body ends the transfer with a write error
    // although the server answered. The status does, and it stays 0 when no answer came.
    curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status > 0;
}

} // namespace platform
