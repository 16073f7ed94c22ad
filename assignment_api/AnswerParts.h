// An answer cut into its envelope and the records inside it, so that a large answer is read
// one record at a time instead of as one tree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assignment {

/// The answer's text cut below the third level of elements (Envelope, Body, and the Body's
/// children such as the response): every element one level deeper is a part of its own.
struct AnswerParts {
    struct Part {
        std::size_t begin; ///< offset of the part's '<' in the answer text
        std::size_t end;   ///< offset just past its last '>'
        /// Which third-level element holds it: 0 for the first in document order.
        std::size_t holder;
    };

    /// The answer without its parts: a small document with the same three upper levels.
    std::string outline;
    std::vector<Part> parts;
};

/// Cuts `text`, or returns nothing when the answer uses anything the cut does not follow (a
/// document type declaration, an encoding other than UTF-8, a NUL byte, markup it cannot
/// close): such an answer is read whole. The cut checks the upper levels' nesting; the parts
/// themselves are checked when they are parsed.
std::optional<AnswerParts> cutAnswer(std::string_view text);

} // namespace assignment
