// What snaptool grep looks for in a text: a basic or extended regular expression with the
// meanings grep gives them, or a fixed string; in either case of letters when asked.
#pragma once

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace snaptool {

enum class PatternSyntax { kBasic, kExtended, kFixed };

class TextMatcher {
public:
    /// Fails with std::regex_error for an expression that is no valid one.
    TextMatcher(const std::string& pattern, PatternSyntax syntax, bool ignoreCase);

    /// Byte offsets of a match in a UTF-8 text, `end` exclusive.
    struct Match {
        std::size_t start = 0;
        std::size_t end = 0;
    };

    /// The first match in `text`, or nullopt. May be called on several threads at once.
    std::optional<Match> find(std::string_view text) const;

private:
    std::string fixed_;
    std::optional<std::regex> expression_;
    bool ignoreCase_ = false;
};

} // namespace snaptool
