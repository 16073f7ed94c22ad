// Namespace URIs and local-name helpers for reading SOAP documents.
//
// pugixml keeps qualified names as written (`SOAP-ENV:Body`), so the prefixes are resolved here,
// by the in-scope xmlns declarations, wherever a namespace has to be compared.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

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

} // namespace assignment
