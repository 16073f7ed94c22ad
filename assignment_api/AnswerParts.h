// An answer cut into its envelope and the records inside it, so that a large answer is read
// one record at a time instead of as one tree.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace assignment {

/// The answer's text cut below the third level of elements (Envelope, Body, and the Body's
/// children such as the response): every element one level deeper is a part of its own. The
/// outline is the answer without its parts, a small document with the same three upper levels.
///
/// Returns nothing when the answer uses anything the cut does not follow (a document type
/// declaration, an encoding other than UTF-8, a NUL byte, markup it cannot close): such an
/// answer is read whole. The cut checks the upper levels' nesting; the parts themselves are
/// checked when they are parsed.
std::optional<std::string> answerOutline(std::string_view text);

/// One part: its text, from its '<' to its last '>', and which third-level element holds it
/// (0 for the first in document order).
using PartVisitor = std::function<void(std::string_view part, std::size_t holder)>;

/// Hands every part of an answer that answerOutline accepted to `visit`, in document order.
/// Nothing is kept per part, so the parts of a large answer cost no memory of their own.
void visitAnswerParts(std::string_view text, const PartVisitor& visit);

} // namespace assignment
