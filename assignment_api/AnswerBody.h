// The body of an answer as it arrives, held in one buffer that never grows past its bound.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace assignment {

/// Growing a buffer copies it into a larger one, and both are held while the copy runs. A
/// string left to double as it fills would hold up to twice its bound when an endless answer
/// reaches it; this body doubles only while the copy and the buffer it leaves fit in the bound
/// together, and past that takes the bound itself, so that an answer never costs more memory
/// than its bound, refused or not.
class AnswerBody {
public:
    explicit AnswerBody(std::size_t bound)
        : bound_(bound) {}

    /// Makes room at once for an answer that announced its size (within the bound), so that
    /// it is read without a copy.
    void expect(std::size_t announced);

    /// Adds `piece`; false, the body left as it was, when that would take it past the bound.
    [[nodiscard]] bool append(std::string_view piece);

    std::size_t bound() const { return bound_; }
    std::size_t size() const { return text_.size(); }
    std::size_t capacity() const { return text_.capacity(); }

    /// The text received, leaving this body empty.
    std::string take();

private:
    void growFor(std::size_t needed);

    std::size_t bound_;
    std::string text_;
};

} // namespace assignment
