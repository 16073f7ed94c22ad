/*
 * Resolves the prefixes of qualified names to namespace URIs in two ways: over a pugixml tree by
 * walking up the parents, and over a stream of events by the stack of declarations in
 * NamespaceScope. Both ways share the helpers that split names, and both take the innermost
 * declaration. For events, each enter needs a matching leave, and an element's own names are
 * looked up between the two, since its declarations already apply to itself.
 */
#include "assignment_api/SoapNames.h"

namespace assignment {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

std::string_view prefixOf(std::string_view qualifiedName) {
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

/// Whether `name` is the attribute that declares `prefix` ("xmlns" for the default one).
bool declares(std::string_view name, std::string_view prefix) {
    if (prefix.empty()) {
        return name == "xmlns";
    }
    // The length check, with 6 for "xmlns:", stops a mere suffix from matching: "xmlns:ab" has 8
    // characters, not the 7 that prefix "b" needs.
    return name.size() == prefix.size() + 6 && name.starts_with("xmlns:") && name.ends_with(prefix);
}

bool isTrueText(std::string_view value) {
    return value == "true" || value == "1";
}

/// The URI bound to `prefix` ("" for the default namespace) where `node` stands.
std::string resolvePrefix(pugi::xml_node node, std::string_view prefix) {
    if (prefix == "xml") {
        return std::string(kXmlNamespace);
    }
    const std::string attributeName = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        // An empty declaration (xmlns="") also ends the walk, so it hides an outer default
        // namespace.
        if (const auto declaration = node.attribute(attributeName.c_str())) {
            return declaration.value();
        }
    }
    return {};
}

} // namespace

std::string_view localName(std::string_view qualifiedName) {
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

std::string_view localName(const pugi::xml_node& element) {
    return localName(std::string_view(element.name()));
}

std::string namespaceUri(const pugi::xml_node& element) {
    return resolvePrefix(element, prefixOf(element.name()));
}

bool isNil(const pugi::xml_node& element) {
    for (const auto& attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        const auto prefix = prefixOf(name);
        // An unprefixed attribute is in no namespace, so a bare "nil" does not count.
        if (prefix.empty() || localName(name) != "nil" ||
            resolvePrefix(element, prefix) != kXmlSchemaInstanceNamespace) {
            continue;
        }
        // The first xsi:nil found decides; "TRUE" or a padded "true" counts as false.
        return isTrueText(attribute.value());
    }
    return false;
}

void NamespaceScope::enter(XmlAttributes attributes) {
    // Pushed even when nothing is declared, so that leave can pop one mark per element. With two
    // declarations outside and one inside, the marks are 0 and 2, and leaving the inner element
    // cuts the list back to 2.
    marks_.push_back(declarations_.size());
    for (const auto& attribute : attributes) {
        if (attribute.name == "xmlns" || attribute.name.starts_with("xmlns:")) {
            declarations_.emplace_back(attribute.name, attribute.value);
        }
    }
}

void NamespaceScope::leave() {
    declarations_.resize(marks_.back());
    marks_.pop_back();
}

// The view points into declarations_, so use or copy it before the next enter or leave.
std::string_view NamespaceScope::uriOf(std::string_view prefix) const {
    if (prefix == "xml") {
        return kXmlNamespace;
    }
    for (auto at = declarations_.rbegin(); at != declarations_.rend(); ++at) {
        if (declares(at->first, prefix)) {
            return at->second;
        }
    }
    return {};
}

std::string_view NamespaceScope::namespaceOf(std::string_view qualifiedName) const {
    return uriOf(prefixOf(qualifiedName));
}

bool isNil(XmlAttributes attributes, const NamespaceScope& scope) {
    for (const auto& attribute : attributes) {
        const auto prefix = prefixOf(attribute.name);
        if (prefix.empty() || localName(attribute.name) != "nil" ||
            scope.uriOf(prefix) != kXmlSchemaInstanceNamespace) {
            continue;
        }
        return isTrueText(attribute.value);
    }
    return false;
}

} // namespace assignment
