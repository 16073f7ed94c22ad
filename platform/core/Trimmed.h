// Text without the blanks around it, as fields typed by a user and protocol lines are read.
#pragma once

#include <string_view>

namespace platform {

/// `text` without the characters of `blanks` at either end; empty when it holds nothing else.
std::string_view trimmed(std::string_view text, std::string_view blanks);

} // namespace platform
