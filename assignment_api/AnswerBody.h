// The body of an answer as it arrives, held in one buffer that never grows past its bound.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace assignment {

/// Growing a buffer copies its text into a larger one, and the text lives twice while the copy
/// runs. A string left to double as it fills holds up to twice its bound by the time an endless
/// answer reaches the bound. This body doubles up to half the bound and then takes the bound
/// itself, so that no growth copies more than half the bound: the text of an answer, refused
/// or not, never takes more memory than the bound.
class AnswerBody {
public:
    explicit AnswerBody(std::size_t bound)
        : bound_(bound) {}

    /// Makes room at once for an answer that announced its size (within the bound), so that
    /// it is read without a copy. Once a piece has arrived, it changes nothing.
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
