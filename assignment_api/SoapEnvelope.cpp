/*
 * Writes the SOAP envelope around a request and takes an answer's envelope apart.
 * parseAnswerEnvelope parses the text, checks the root element, finds the Body, turns a leading
 * Fault into an exception and otherwise picks the element that holds the result. Elements are
 * recognised by local name, so the prefixes an answer uses do not matter; only the root's
 * namespace is checked as well. The tree and the text it points into live together in the returned
 * SoapAnswer, so the result node is usable only as long as that object.
 */
#include "assignment_api/SoapEnvelope.h"

#include "assignment_api/SoapFault.h"
#include "assignment_api/SoapNames.h"
#include "assignment_api/XmlMapping.h"
#include "platform/core/AnsiCase.h"
#include "platform/core/Errors.h"

#include <sstream>

namespace assignment {
namespace {

std::string childText(const pugi::xml_node& parent, std::string_view name) {
    for (const auto& child : parent.children()) {
        if (child.type() == pugi::node_element && localName(child) == name) {
            // The first element of this name decides, even an empty one; when there is none, the
            // caller gets an empty string.
            return child.child_value();
        }
    }
    return {};
}

bool hasContent(const pugi::xml_node& element) {
    // Leading text sits in the element itself, so it is tested apart from the children. A child
    // that is not plain text counts as content whatever it holds.
    if (!isLayout(element.value())) {
        return true;
    }
    for (const auto& child : element.children()) {
        if (child.type() != pugi::node_pcdata || !isLayout(child.value())) {
            return true;
        }
    }
    return false;
}

/// Character data as markup: the element's leading text is kept in the element itself (see
/// RecordParseOptions), so it is written out here rather than by a child node.
void writeEscaped(std::ostringstream& out, std::string_view text) {
    // The parser has already expanded the entities, so they are put back here. Working through the
    // input once keeps the ampersand of a new entity from being escaped again.
    for (const char c : text) {
        switch (c) {
        case '&':
            out << "&amp;";
            break;
        case '<':
            out << "&lt;";
            break;
        case '>':
            out << "&gt;";
            break;
        default:
            out << c;
        }
    }
}

std::string innerXml(const pugi::xml_node& element) {
    std::ostringstream out;
    writeEscaped(out, element.value());
    for (const auto& child : element.children()) {
        child.print(out, "", pugi::format_raw);
    }
    return out.str();
}

/// The Body child the response object is read from, or an empty node for the null result.
pugi::xml_node resultOf(const pugi::xml_node& body) {
    pugi::xml_node only;
    int elements = 0;
    for (const auto& child : body.children()) {
        if (child.type() == pugi::node_element) {
            only = child;
            ++elements;
        }
    }
    // The variable holds the last element seen, so it is the answer only when the count is 1, and
    // then its name does not matter. Among several, the first one named Result or Return is taken:
    // a lone GetResponse is returned, but beside a second element it is passed over.
    if (elements == 1) {
        return only;
    }
    for (const auto& child : body.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (namesResult(localName(child))) {
            return child;
        }
    }
    return {};
}

} // namespace

bool isLayout(std::string_view text) {
    // Empty text counts as layout too, which hasContent relies on for an element without leading
    // text.
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool namesResult(std::string_view localName) {
    return platform::equalsIgnoringAsciiCase(localName, "Result") ||
           platform::equalsIgnoringAsciiCase(localName, "Return");
}

void throwIfNoEnvelope(std::string_view localName, std::string_view namespaceUri) {
    if (localName != "Envelope" || namespaceUri != kSoapEnvelopeNamespace) {
        throw platform::Exception("DocumentElement " + std::string(kSoapEnvelopeNamespace) +
                                  ":Envelope expected, " + std::string(namespaceUri) + ":" +
                                  std::string(localName) + " found");
    }
}

void throwNoDocumentElement() {
    throw platform::Exception("Invalid SOAP Response");
}

void throwEmptyEnvelope() {
    throw platform::Exception("Invalid SOAP request");
}

void throwSecondHeaderOrBody() {
    throw platform::Exception("Invalid SOAP response");
}

void throwFault(const pugi::xml_node& fault) {
    std::string detail;
    for (const auto& child : fault.children()) {
        if (child.type() == pugi::node_element && localName(child) == "detail") {
            detail = innerXml(child);
            break;
        }
    }
    // The detail keeps its markup, while the other parts are plain text. All are copies, because
    // parseAnswerEnvelope destroys the tree when this exception leaves it.
    throw ERemotableException(childText(fault, "faultstring"), childText(fault, "faultcode"),
                              childText(fault, "faultactor"), std::move(detail));
}

std::string buildRequestEnvelope(const BodyWriter& writeBody) {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";

    auto envelope = document.append_child("SOAP-ENV:Envelope");
    // The attribute is assigned from a bare character pointer, so these constants must end in a
    // null character.
    envelope.append_attribute("xmlns:SOAP-ENV") = kSoapEnvelopeNamespace.data();
    envelope.append_attribute("xmlns:xsd") = kXmlSchemaNamespace.data();
    envelope.append_attribute("xmlns:xsi") = kXmlSchemaInstanceNamespace.data();
    writeBody(envelope.append_child("SOAP-ENV:Body"));

    std::ostringstream out;
    // The declaration node added above is written as it stands; pugixml supplies its own, without
    // an encoding, only when a document has none.
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

std::unique_ptr<SoapAnswer> parseAnswerEnvelope(std::string text) {
    // The text gets its final place on the heap before parsing. Returning the pointer later moves
    // neither the string nor the document, so the tree's pointers into the text stay valid.
    auto answer = std::make_unique<SoapAnswer>();
    answer->text = std::move(text);
    // In place: the tree's names and texts point into the answer's own bytes instead of a
    // second copy of them. The default options expand only the predefined entities and
    // character references; a DOCTYPE is skipped, so declared entities are never resolved,
    // fetched or multiplied.
    const auto parsed = answer->document.load_buffer_inplace(
        answer->text.data(), answer->text.size(), kRecordParseOptions, pugi::encoding_auto);
    // Tested before the general failure, which this status would also satisfy, so that an answer
    // without a root element gets its own message.
    if (parsed.status == pugi::status_no_document_element) {
        throwNoDocumentElement();
    }
    if (!parsed) {
        throw platform::Exception(parsed.description());
    }

    const auto envelope = answer->document.document_element();
    throwIfNoEnvelope(localName(envelope), namespaceUri(envelope));
    if (!hasContent(envelope)) {
        throwEmptyEnvelope();
    }

    pugi::xml_node header;
    pugi::xml_node body;
    for (const auto& child : envelope.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const auto name = localName(child);
        // Headers are allowed but the contract defines none, so there is nothing to read.
        pugi::xml_node* slot = name == "Header" ? &header : name == "Body" ? &body : nullptr;
        if (slot == nullptr) {
            continue;
        }
        // A slot already filled means a repeated element: Header, Body, Body throws at the third
        // child. Other names were skipped above and may repeat.
        if (*slot) {
            throwSecondHeaderOrBody();
        }
        *slot = child;
    }
    if (!body) {
        // Without a Body the result stays unset, just as for a nil or unrecognised one below.
        return answer;
    }

    const auto first =
        body.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    // Only the first element of the Body is tested for a Fault, and this comes before resultOf,
    // which would otherwise return a lone Fault as the result.
    if (first && localName(first) == "Fault") {
        throwFault(first);
    }
    const auto result = resultOf(body);
    if (result && !isNil(result)) {
        answer->result = result;
    }
    return answer;
}

} // namespace assignment
