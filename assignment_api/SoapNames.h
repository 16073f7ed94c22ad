// Namespace URIs and local-name helpers for reading SOAP documents.
//
// pugixml keeps qualified names as written (`SOAP-ENV:Body`), so the prefixes are resolved here,
// by the in-scope xmlns declarations, wherever a namespace has to be compared.
#pragma once

#include "assignment_api/XmlEventReader.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace assignment {

inline constexpr std::string_view kSoapEnvelopeNamespace =
    "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kXmlSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kXmlSchemaInstanceNamespace =
    "http://www.w3.org/2001/XMLSchema-instance";

/// The part of a qualified name after its prefix.
std::string_view localName(std::string_view qualifiedName);
std::string_view localName(const pugi::xml_node& element);

/// The namespace an element is in: its prefix's (or the default) declaration in scope, or "".
std::string namespaceUri(const pugi::xml_node& element);

/// True when the element carries xsi:nil with "true" or "1": the value is absent.
bool isNil(const pugi::xml_node& element);

/// The namespace declarations in scope while a text is read as events (XmlEventReader.h):
/// the same answers as the tree's lookups above give at the innermost open element.
class NamespaceScope {
public:
    /// An element opens with these attributes; its declarations come into scope.
    void enter(XmlAttributes attributes);
    /// The innermost open element closes.
    void leave();

    /// The URI bound to `prefix` ("" for the default namespace), or "" when none is.
    std::string_view uriOf(std::string_view prefix) const;
    /// The namespace a qualified name written at the innermost open element is in.
    std::string_view namespaceOf(std::string_view qualifiedName) const;

private:
    /// Declaring attribute name ("xmlns", "xmlns:p") and URI, innermost last.
    std::vector<std::pair<std::string, std::string>> declarations_;
    std::vector<std::size_t> marks_; ///< where each open element's declarations begin
};

/// isNil for an element read as events: `attributes` are its own, `scope` stands at it.
bool isNil(XmlAttributes attributes, const NamespaceScope& scope);

} // namespace assignment
