// Reading an operation's answer into its response record, one record of the answer at a time.
#pragma once

#include "assignment_api/Remotable.h"

#include <memory>
#include <optional>
#include <string>

namespace assignment {

/// The response record of type `response` read from the answer text, or null for the null
/// result. Failures are those of parseAnswerEnvelope and readRecord, with the same messages.
///
/// The answer is cut into its envelope and its records (AnswerParts.h) and each record is
/// parsed and read in turn, so that memory holds the text, the records and one record's tree.
/// An answer the cut does not follow, or any failure on the way, is read again as one tree,
/// which gives every failure its usual message and precedence.
std::unique_ptr<TRemotable> readAnswer(std::string text, const RecordInfo& response);

template <class Response>
std::unique_ptr<Response> readAnswer(std::string text) {
    auto record = readAnswer(std::move(text), Response::typeInfo());
    return std::unique_ptr<Response>(static_cast<Response*>(record.release()));
}

/// The answer read record by record, or nothing when that cannot stand for reading it whole
/// (the cut does not follow the text, or something failed: readAnswerWhole tells what).
std::optional<std::unique_ptr<TRemotable>> readAnswerInParts(const std::string& text,
                                                             const RecordInfo& response);

/// The answer read as one tree.
std::unique_ptr<TRemotable> readAnswerWhole(std::string text, const RecordInfo& response);

} // namespace assignment
