/*
 * Joins the build-time base to a fixed path once per namespace, on first use, and serves the
 * cached strings by enum value.
 */
#include "assignment_api/ServiceNamespaces.h"

#include "BuildConstants.h"

namespace assignment {

const std::string& apiNamespace() {
    // Static storage keeps the views that namespaceFor returns valid after the call.
    static const std::string uri =
        std::string(valmor::build::ServiceNamespaceBase) + "/adjustrack/api/assignment";
    return uri;
}

const std::string& claimNamespace() {
    static const std::string uri =
        std::string(valmor::build::ServiceNamespaceBase) + "/schema/claim";
    return uri;
}

std::string_view namespaceFor(XmlNamespace ns) {
    switch (ns) {
    case XmlNamespace::api:
        return apiNamespace();
    case XmlNamespace::claim:
        return claimNamespace();
    case XmlNamespace::none:
        break;
    }
    return {};
}

} // namespace assignment
