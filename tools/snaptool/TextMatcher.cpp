/*
 * Finds the first match of a pattern in a text. The constructor either stores a fixed string,
 * folded when case is ignored, or compiles an expression; whether expression_ holds a value then
 * tells find() which search to run.
 */
#include "tools/snaptool/TextMatcher.h"

#include <algorithm>

namespace snaptool {

namespace {

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters stay as they are.
char foldedAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), foldedAscii);
    return out;
}

} // namespace

TextMatcher::TextMatcher(const std::string& pattern, PatternSyntax syntax, bool ignoreCase)
    : ignoreCase_(ignoreCase) {
    if (syntax == PatternSyntax::kFixed) {
        fixed_ = ignoreCase ? folded(pattern) : pattern;
        return;
    }
    auto flags = syntax == PatternSyntax::kBasic ? std::regex::basic : std::regex::extended;
    if (ignoreCase) {
        flags |= std::regex::icase;
    }
    expression_.emplace(pattern, flags);
}

std::optional<TextMatcher::Match> TextMatcher::find(std::string_view text) const {
    if (!expression_) {
        const std::string_view haystack = text;
        const std::string lowered = ignoreCase_ ? folded(text) : std::string();
        // Folding keeps each byte in its place, so offsets in lowered hold for text too: "total"
        // in "Sum TOTAL" gives 4 to 9.
        const std::size_t at = (ignoreCase_ ? std::string_view(lowered) : haystack).find(fixed_);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        return Match{at, at + fixed_.size()};
    }
    std::match_results<std::string_view::const_iterator> found;
    if (!std::regex_search(text.begin(), text.end(), found, *expression_)) {
        return std::nullopt;
    }
    const auto start = static_cast<std::size_t>(found.position(0));
    return Match{start, start + static_cast<std::size_t>(found.length(0))};
}

} // namespace snaptool
