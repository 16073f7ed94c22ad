// The SOAP 1.1 envelope of a document/literal call: the request text sent and the answer read.
#pragma once

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace assignment {

/// Writes the request object's element under the given Body node.
using BodyWriter = std::function<void(pugi::xml_node body)>;

/// The whole request document as UTF-8 text: an Envelope whose Body holds what `writeBody`
/// writes, and no Header.
std::string buildRequestEnvelope(const BodyWriter& writeBody);

/// A parsed answer. `result` is the element the response object is read from; it is empty
/// when the call ended without an answer object (the null result). The tree is built in place
/// in `text`, which therefore lives as long as the document.
struct SoapAnswer {
    std::string text;
    pugi::xml_document document;
    pugi::xml_node result;
};

/// Parses an answer body, taking it over. A fault in the Body throws ERemotableException; a
/// document that is no SOAP 1.1 envelope throws platform::Exception with the reason.
std::unique_ptr<SoapAnswer> parseAnswerEnvelope(std::string text);

// The envelope's rules and failures, shared by parseAnswerEnvelope and the answer read as
// events (AnswerReading.h), so that both say the same of the same answer.

/// Blanks between tags are layout, not content.
bool isLayout(std::string_view text);

/// Whether a Body child of this local name is the result among several children.
bool namesResult(std::string_view localName);

/// Fails unless the document element is the SOAP 1.1 Envelope.
void throwIfNoEnvelope(std::string_view localName, std::string_view namespaceUri);
[[noreturn]] void throwNoDocumentElement();
/// The envelope holds nothing but layout.
[[noreturn]] void throwEmptyEnvelope();
/// A second Header or a second Body.
[[noreturn]] void throwSecondHeaderOrBody();

/// Fails the call with the fault in `fault` (a Body's Fault element) as ERemotableException.
[[noreturn]] void throwFault(const pugi::xml_node& fault);

} // namespace assignment
