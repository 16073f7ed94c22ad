/*
 * Checks the service URL when it is set and sends each call as one SOAP envelope. Invoke goes
 * through Post and parses the text it returns. SetURL has to come first, as Post throws while the
 * URL is empty.
 */
#include "assignment_api/HTTPRIO.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cctype>

namespace assignment {
namespace {

bool hasWebScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

} // namespace

void THTTPRIO::SetURL(const std::string& url) {
    if (!url.empty() && !hasWebScheme(url)) {
        throw platform::Exception("Invalid url '" + urlForDisplay(url) +
                                  "' - only supports 'http' and 'https' schemes");
    }
    // Reached only after the check, so a refused URL leaves the former one in use.
    url_ = url;
}

std::unique_ptr<SoapAnswer> THTTPRIO::Invoke(const std::string& soapAction,
                                             const BodyWriter& writeBody) {
    return parseAnswerEnvelope(Post(soapAction, writeBody));
}

std::string THTTPRIO::Post(const std::string& soapAction, const BodyWriter& writeBody) {
    if (url_.empty()) {
        throw platform::Exception("No URL was specified for the service");
    }
    const HttpPost post{url_, userName_, password_, soapAction, buildRequestEnvelope(writeBody)};
    return postSoapMessage(post, settings_);
}

} // namespace assignment
