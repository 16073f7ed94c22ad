// Font code groups inside report text: 0x01, items separated by 0x02, ended by 0x04. Each item
// is a letter and its value text and changes the font for the text after the group.
//
// The canvas applies them while drawing and measuring; the writer only needs to know whether a
// text has any. Parsing is kept apart from applying so that both see the same runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace snapshot {

struct TFontCode {
    char letter = 0;
    /// The value with its 0x03 bytes dropped.
    std::string value;
    friend bool operator==(const TFontCode&, const TFontCode&) = default;
};

/// Codes (from one group or several adjacent ones) and the plain text that follows them up to
/// the next group.
struct TFontCodeRun {
    std::vector<TFontCode> codes;
    std::string text;
    friend bool operator==(const TFontCodeRun&, const TFontCodeRun&) = default;
};

bool HasFontCodes(std::string_view text);

/// Splits a text into runs. Text before the first group forms a run without codes; a group
/// that is not closed by 0x04 runs to the end of the text.
std::vector<TFontCodeRun> SplitFontCodeRuns(std::string_view text);

} // namespace snapshot
