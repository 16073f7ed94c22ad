// The two XML namespaces of the assignment service, formed from the one build-time base.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace assignment {

/// Which namespace a registered type or an element belongs to.
enum class XmlNamespace : std::uint8_t {
    none,  ///< unqualified (attributes)
    api,   ///< the assignment API namespace
    claim, ///< the claim schema namespace
};

/// ServiceNamespaceBase + "/adjustrack/api/assignment".
const std::string& apiNamespace();
/// ServiceNamespaceBase + "/schema/claim".
const std::string& claimNamespace();
/// The URI of `ns`; empty for XmlNamespace::none.
std::string_view namespaceFor(XmlNamespace ns);

} // namespace assignment
