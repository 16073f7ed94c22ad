/*
 * Narrows a view to its outermost non-blank characters, copying nothing.
 */
#include "platform/core/Trimmed.h"

namespace platform {

std::string_view trimmed(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // For " ab ", 2 - 1 + 1 gives length 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace platform
