// The name pattern of the files a many-page render writes: a file name holding one printf-style
// decimal conversion for the page number, as in "page-%03d.png".
//
// The pattern is the user's text, so it is never handed to printf: it is checked to hold
// exactly one conversion of the form % [flags -+ 0 and blank] [width] d (or i), "%%" for a
// percent sign, and nothing else after a percent sign; the number is then formatted here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace snaptool {

class PagePattern {
public:
    /// The pattern, or nullopt when the text is no such pattern.
    static std::optional<PagePattern> parse(std::string_view text);

    /// The file name for page `page` (at least 1).
    std::string fileFor(int page) const;

private:
    PagePattern() = default;

    std::string prefix_;
    std::string suffix_;
    bool leftAligned_ = false;
    bool zeroPadded_ = false;
    char sign_ = 0; // '+', ' ' or none
    int width_ = 0;
};

/// The widest field a pattern may ask for: a file name has room for 255 bytes.
inline constexpr int kMaxPatternWidth = 99;

} // namespace snaptool
