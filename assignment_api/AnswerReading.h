// Reading an operation's answer into its response record.
#pragma once

#include "assignment_api/Remotable.h"

#include <memory>
#include <string>
#include <utility>

namespace assignment {

/// The response record of type `response` read from the answer text, or null for the null
/// result. Failures are those of parseAnswerEnvelope and readRecord, with the same messages
/// and the same precedence: a text that is not well-formed fails as such wherever the fault
/// lies, then the envelope's rules, the fault, and last the response's own texts. What the
/// tree's parser lets through although it is not well-formed XML (an undeclared entity, a
/// second document element, bytes that are not in the declared encoding) fails here, in the
/// tree parser's words for that kind of fault, as does a document type with declarations.
///
/// The text is read in one streaming pass (XmlEventReader.h) that fills the records as their
/// elements go by and gives the text's memory back as it goes, so that memory holds what is
/// left of the text and the records so far, and no tree.
std::unique_ptr<TRemotable> readAnswer(std::string text, const RecordInfo& response);

template <class Response>
std::unique_ptr<Response> readAnswer(std::string text) {
    auto record = readAnswer(std::move(text), Response::typeInfo());
    return std::unique_ptr<Response>(static_cast<Response*>(record.release()));
}

/// The answer read as one tree (parseAnswerEnvelope, then takeRecord): what readAnswer must
/// agree with on every answer that is well-formed XML.
std::unique_ptr<TRemotable> readAnswerWhole(std::string text, const RecordInfo& response);

} // namespace assignment
