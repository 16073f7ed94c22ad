// Writing records as XML elements and reading them back, for every record class alike.
//
// For the SOAP transport:
//   - request:  writeRecord(body, request) adds the request's element under SOAP-ENV:Body, named
//     by its registered type name, in its namespace (a default-namespace declaration, no prefix),
//     with every present field below it. Declare the xsi prefix on the envelope; where it is not
//     in scope the writer declares it on the element that needs it (xsi:nil).
//   - response: parse with pugi::parse_default | pugi::parse_ws_pcdata_single (keeps a string
//     that is only blanks), pick the result element, then
//         auto response = readRecord<GetPendingAssignmentsResponse>(resultElement);
//     Conversion failures throw platform::EConvertError (EPropertyElementError for enumerations
//     and booleans) with the message the caller shows; nothing is returned then.
#pragma once

#include "assignment_api/Remotable.h"
#include "platform/core/Errors.h"

#include <pugixml.hpp>

#include <memory>
#include <string_view>

namespace assignment {

/// Parse options that keep the text of a string element that is only white space.
inline constexpr unsigned int RecordParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata_single;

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

template <class Record>
std::unique_ptr<Record> readRecord(pugi::xml_node element) {
    auto record = std::make_unique<Record>();
    readRecord(element, *record);
    return record;
}

} // namespace assignment
