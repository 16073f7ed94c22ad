#include "assignment_api/AnswerBody.h"

#include <algorithm>
#include <utility>

namespace assignment {
namespace {

/// The first buffer: a small answer fits in it, and a large one is spared the smallest steps.
constexpr std::size_t kFirstCapacity = std::size_t{64} << 10;

} // namespace

void AnswerBody::expect(std::size_t announced) {
    if (text_.empty() && announced <= bound_) {
        text_.reserve(announced);
    }
}

bool AnswerBody::append(std::string_view piece) {
    if (piece.size() > bound_ - text_.size()) {
        return false;
    }
    const std::size_t needed = text_.size() + piece.size();
    if (needed > text_.capacity()) {
        growFor(needed);
    }
    text_.append(piece);
    return true;
}

void AnswerBody::growFor(std::size_t needed) {
    const std::size_t current = text_.capacity();
    // A buffer of more than half the bound would copy more than half of it when it grows
    // again: past half, the bound is taken at once.
    std::size_t capacity = bound_;
    if (current <= bound_ / 4) {
        capacity = std::max({needed, 2 * current, kFirstCapacity});
        if (capacity > bound_ / 2) {
            capacity = bound_;
        }
    }
    // A fresh string takes the capacity asked (an existing one may round it up to twice its
    // own), and the old text is released as soon as it is copied.
    std::string grown;
    grown.reserve(capacity);
    grown.append(text_);
    text_ = std::move(grown);
}

std::string AnswerBody::take() {
    return std::exchange(text_, std::string());
}

} // namespace assignment
