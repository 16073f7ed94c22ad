// The SOAP client object: endpoint and credentials, one document/literal call at a time.
#pragma once

#include "assignment_api/HttpTransport.h"
#include "assignment_api/SoapEnvelope.h"

#include <memory>
#include <string>

namespace assignment {

/// The caller sets URL, user name and password before every call; nothing is kept between
/// calls (each call connects anew), so the object may live as long as its window.
class THTTPRIO {
public:
    /// Takes the service endpoint. Only http and https URLs are accepted; an empty URL is
    /// accepted here and fails the next call.
    void SetURL(const std::string& url);
    const std::string& URL() const { return url_; }

    void SetUserName(const std::string& userName) { userName_ = userName; }
    const std::string& UserName() const { return userName_; }
    void SetPassword(const std::string& password) { password_ = password; }

    HttpSettings& Settings() { return settings_; }
    const HttpSettings& Settings() const { return settings_; }

    /// Posts one request whose Body child `writeBody` writes and returns the parsed answer.
    /// Every failure (transport, HTTP status, content type, envelope, SOAP fault) throws.
    std::unique_ptr<SoapAnswer> Invoke(const std::string& soapAction, const BodyWriter& writeBody);

    /// The same exchange, the answer left as its text once the HTTP checks passed (for
    /// readAnswer, which reads a large answer without building its whole tree).
    std::string Post(const std::string& soapAction, const BodyWriter& writeBody);

private:
    std::string url_;
    std::string userName_;
    std::string password_;
    HttpSettings settings_;
};

} // namespace assignment
