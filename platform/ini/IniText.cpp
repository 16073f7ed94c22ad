/*
 * Parses INI text into a list of classified lines and works on that list by index. Reading and
 * writing both start with split, which runs classify on each line; findSection then narrows the
 * search to one block and findKey picks a line inside it. The parsed lines are views into the
 * caller's text, so that text must stay alive while they are in use. The writer copies the lines
 * into strings, changes one or adds some, and joins them again. Nothing is kept between calls.
 */
#include "platform/ini/IniText.h"

#include <vector>

namespace platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    // A carriage return is dropped at the end only. split removes the one before a line feed, but
    // a last line without a line feed can still carry one.
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Upper-case letters of Windows-1252 to lower case, so that "Ä" and "ä" name the same key.
unsigned char foldCase(unsigned char c) {
    // In these ranges the lower-case letter lies 0x20 higher: 0xC4 becomes 0xE4. 0xD7 is the
    // multiplication sign and has to be left out, or it would equal the division sign at 0xF7.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    switch (c) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F: // Y diaeresis
        return 0xFF;
    default:
        return c;
    }
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(static_cast<unsigned char>(a[i])) !=
            foldCase(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

enum class LineKind { Other, Header, Entry };

struct Line {
    std::string_view text; // without its line ending
    LineKind kind = LineKind::Other;
    std::string_view name;    // section name of a header, key name of an entry
    std::size_t equalsAt = 0; // position of "=" in an entry
};

Line classify(std::string_view text) {
    Line line;
    line.text = text;
    // The trimmed copy decides the kind of line, but "=" is looked up in the untrimmed text so
    // that equalsAt can index line.text directly. For "  a = 1" the name is "a" and equalsAt is 4.
    const std::string_view body = trimmed(text);
    if (body.empty() || body.front() == ';') {
        return line;
    }
    if (body.front() == '[') {
        const std::string_view inside = body.substr(1);
        line.kind = LineKind::Header;
        // Without a "]" the search gives npos and substr takes the rest, so "[Main" is still a
        // header named "Main". Text after the first "]" is ignored.
        line.name = trimmed(inside.substr(0, inside.find(']')));
        return line;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return line;
    }
    line.name = trimmed(text.substr(0, equals));
    // A line such as "=5" has no name and stays Other. No lookup can then match it, and the writer
    // copies it through.
    if (!line.name.empty()) {
        line.kind = LineKind::Entry;
        line.equalsAt = equals;
    }
    return line;
}

struct SplitText {
    std::vector<Line> lines;
    bool endsWithBreak = false;
    bool crlf = false;
};

SplitText split(std::string_view text) {
    SplitText result;
    std::size_t start = 0;
    // "a\nb" leaves through the early return with two lines and endsWithBreak false; "a\nb\n"
    // gives the same two lines and true. Empty text gives no lines and false.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            result.lines.push_back(classify(text.substr(start)));
            return result;
        }
        std::string_view lineText = text.substr(start, end - start);
        if (!lineText.empty() && lineText.back() == '\r') {
            lineText.remove_suffix(1);
            result.crlf = true;
        }
        result.lines.push_back(classify(lineText));
        start = end + 1;
    }
    result.endsWithBreak = !text.empty();
    return result;
}

std::string_view unquoted(std::string_view value) {
    // The size test stops a lone quote from counting as both ends, which would make size - 2 wrap
    // around. One pair is removed at most.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Where the section starts (its header line) and ends (one past its last line), or nothing.
struct SectionRange {
    std::size_t header = 0;
    std::size_t end = 0;
};

std::optional<SectionRange> findSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Header && sameName(lines[i].name, section)) {
            std::size_t end = i + 1;
            while (end < lines.size() && lines[end].kind != LineKind::Header) {
                ++end;
            }
            return SectionRange{i, end};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, SectionRange range,
                                   std::string_view key) {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (lines[i].kind == LineKind::Entry && sameName(lines[i].name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

std::optional<std::string> readIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    // A header "[]" is stored with an empty name, so an empty section name would match it if it
    // were not refused here.
    if (trimmed(section).empty() || trimmed(key).empty()) {
        return std::nullopt;
    }
    const SplitText split_ = split(text);
    const auto range = findSection(split_.lines, trimmed(section));
    if (!range) {
        return std::nullopt;
    }
    const auto at = findKey(split_.lines, *range, trimmed(key));
    if (!at) {
        return std::nullopt;
    }
    const Line& line = split_.lines[*at];
    // When "=" is the last character, substr starts exactly at the end and the value is empty,
    // which differs from a missing key. Blanks go before quotes, so blanks inside the quotes
    // survive.
    return std::string(unquoted(trimmed(line.text.substr(line.equalsAt + 1))));
}

bool isWritableIniEntry(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view s = trimmed(section);
    const std::string_view k = trimmed(key);
    // Line breaks are looked for in the untrimmed arguments, because trimming would hide a
    // trailing "\r". The empty test must also come before k.front() below.
    if (s.empty() || k.empty() || hasLineBreak(section) || hasLineBreak(key) ||
        hasLineBreak(value)) {
        return false;
    }
    return s.find(']') == std::string_view::npos && k.find('=') == std::string_view::npos &&
           k.front() != '[' && k.front() != ';';
}

std::string writeIniValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value) {
    const SplitText parts = split(text);
    std::vector<std::string> out;
    // At most three lines are added: a blank one, a header and an entry.
    out.reserve(parts.lines.size() + 3);
    for (const Line& line : parts.lines) {
        out.emplace_back(line.text);
    }

    const std::string_view sectionName = trimmed(section);
    const std::string_view keyName = trimmed(key);
    const std::string entry = std::string(keyName) + "=" + std::string(value);
    bool endsWithBreak = parts.endsWithBreak;

    if (const auto range = findSection(parts.lines, sectionName)) {
        if (const auto at = findKey(parts.lines, *range, keyName)) {
            // Keep the key as the file spells it, and whatever stands before the "=".
            const Line& line = parts.lines[*at];
            // Everything after "=" is replaced, old blanks and quotes included: "Key = \"old\""
            // set to new becomes "Key =new".
            out[*at] = std::string(line.text.substr(0, line.equalsAt + 1)) + std::string(value);
        } else {
            // Starting from the header puts the key directly below it when the section has no
            // entries. Otherwise blank lines and comments after the last entry stay below the new
            // line.
            std::size_t after = range->header;
            for (std::size_t i = range->header + 1; i < range->end; ++i) {
                if (parts.lines[i].kind == LineKind::Entry) {
                    after = i;
                }
            }
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(after + 1), entry);
            // The new entry becomes the last line of the text here, so it gets a line break even
            // if the text had none at its end.
            if (after + 1 == parts.lines.size()) {
                endsWithBreak = true;
            }
        }
    } else {
        // A blank line sets the new section apart, unless the text is empty or already ends with a
        // blank line.
        if (!out.empty() && !trimmed(out.back()).empty()) {
            out.emplace_back();
        }
        out.push_back("[" + std::string(sectionName) + "]");
        out.push_back(entry);
        endsWithBreak = true;
    }

    const std::string_view lineEnd = parts.crlf ? "\r\n" : "\n";
    std::string result;
    for (std::size_t i = 0; i < out.size(); ++i) {
        result += out[i];
        // Breaks go between lines, and after the last one only if endsWithBreak says so; rewriting
        // a value thus does not add a final break.
        if (i + 1 < out.size() || endsWithBreak) {
            result += lineEnd;
        }
    }
    return result;
}

} // namespace platform
