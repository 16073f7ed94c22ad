// Writing records as XML elements and reading them back, for every record class alike.
//
// For the SOAP transport:
//   - request:  writeRecord(body, request) adds the request's element under SOAP-ENV:Body, named
//     by its registered type name, in its namespace (a default-namespace declaration, no prefix),
//     with every present field below it. Declare the xsi prefix on the envelope; where it is not
//     in scope the writer declares it on the element that needs it (xsi:nil).
//   - response: parse with RecordParseOptions, pick the result element, then
//         auto response = readRecord<GetPendingAssignmentsResponse>(resultElement);
//     Conversion failures throw platform::EConvertError (EPropertyElementError for enumerations
//     and booleans) with the message the caller shows; nothing is returned then.
#pragma once

#include "assignment_api/Remotable.h"
#include "platform/core/Errors.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace assignment {

/// Parse options that keep the text of a string element that is only white space, and keep an
/// element's leading text in the element itself rather than in a node of its own: most elements
/// of an answer hold only text, and this halves the memory their tree takes.
inline constexpr unsigned int kRecordParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

/// The element's own text: its leading text and its character data children joined, comments
/// skipped. `scratch` holds the joined text when there is more than one piece.
std::string_view elementText(pugi::xml_node element, std::string& scratch);

/// An enumeration or boolean text that names no member: "Invalid property element: %s".
class EPropertyElementError : public platform::EConvertError {
public:
    explicit EPropertyElementError(std::string_view text);
};

/// Adds `record` as the element `localName` in namespace `namespaceUri` under `parent` and
/// writes its present fields into it. Returns the new element.
pugi::xml_node writeRecord(pugi::xml_node parent, const TRemotable& record,
                           std::string_view localName, std::string_view namespaceUri);

/// The same, named by the record's registered type name and namespace (a message's Body child).
pugi::xml_node writeRecord(pugi::xml_node parent, const TRemotable& record);

/// Fills a newly constructed `record` from `element`: fields are found by local name (the
/// namespace is not compared), unknown children and attributes are ignored, absent fields keep
/// their constructed values. Throws on a text that does not convert.
void readRecord(pugi::xml_node element, TRemotable& record);

/// The same, removing each nested record's element from the tree as soon as it has been read,
/// so that the tree of a large answer shrinks while its records grow.
void takeRecord(pugi::xml_node element, TRemotable& record);

template <class Record>
std::unique_ptr<Record> readRecord(pugi::xml_node element) {
    auto record = std::make_unique<Record>();
    readRecord(element, *record);
    return record;
}

template <class Record>
std::unique_ptr<Record> takeRecord(pugi::xml_node element) {
    auto record = std::make_unique<Record>();
    takeRecord(element, *record);
    return record;
}

} // namespace assignment
