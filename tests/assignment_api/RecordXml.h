// Small helpers for the record tests: documents from text and back, the committed fixtures.
#pragma once

#include "assignment_api/ATAssignment.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace record_tests {

/// `text` with "{API}" and "{CLAIM}" replaced by the service's two namespaces.
std::string withNamespaces(std::string text);

/// A fixture of tests/assignment_api/fixtures, namespaces filled in.
std::string fixture(const std::string& name);

/// Parses `text` (namespaces filled in) as the transport does; fails the test on bad XML.
pugi::xml_document parse(const std::string& text);

/// The node as compact XML text, without declaration or indentation.
std::string compact(pugi::xml_node node);

/// The record written under an empty document, named by its registration, as compact text.
std::string written(const assignment::TRemotable& record);

/// Reads a record of type R from the document element of `text`.
template <class R>
std::unique_ptr<R> read(const std::string& text) {
    const auto document = parse(text);
    return assignment::readRecord<R>(document.document_element());
}

} // namespace record_tests
