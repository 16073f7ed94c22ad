/*
 * Splits qualified names at the first colon and resolves a prefix by climbing from an element
 * through its ancestors to an xmlns declaration. namespaceUri and isNil share that climb; nothing
 * is cached, so each lookup walks the tree again. The localName views point into the name passed
 * in and must not outlive its document.
 */
#include "assignment_api/SoapNames.h"

namespace assignment {
namespace {

std::string_view prefixOf(std::string_view qualifiedName) {
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

/// The URI bound to `prefix` ("" for the default namespace) where `node` stands.
std::string resolvePrefix(pugi::xml_node node, std::string_view prefix) {
    if (prefix == "xml") {
        return "http://www.w3.org/XML/1998/namespace";
    }
    const std::string attributeName = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    // The nearest declaration wins, even an empty one: xmlns="" ends the climb with "" before an
    // outer default can apply.
    for (; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const auto declaration = node.attribute(attributeName.c_str())) {
            return declaration.value();
        }
    }
    // An undeclared prefix gives the same "" as an element in no namespace.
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
        // The first xsi:nil found decides, and case matters: "TRUE" yields false.
        const std::string_view value = attribute.value();
        return value == "true" || value == "1";
    }
    return false;
}

} // namespace assignment
