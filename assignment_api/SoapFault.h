// A SOAP fault returned by the service, as the failure of the call that received it.
#pragma once

#include "platform/core/Errors.h"

#include <string>

namespace assignment {

/// The message is the fault's faultstring; the other parts are kept for handlers that care.
class ERemotableException : public platform::Exception {
public:
    ERemotableException(const std::string& faultString, std::string faultCode,
                        std::string faultActor, std::string detail)
        : platform::Exception(faultString)
        , faultCode_(std::move(faultCode))
        , faultActor_(std::move(faultActor))
        , detail_(std::move(detail)) {}

    const std::string& faultCode() const { return faultCode_; }
    const std::string& faultActor() const { return faultActor_; }
    /// The content of the fault's detail element as XML text.
    const std::string& detail() const { return detail_; }

private:
    std::string faultCode_;
    std::string faultActor_;
    std::string detail_;
};

} // namespace assignment
