/*
 * Checks the reading and writing of entries in settings text held in memory, without touching a
 * file. Reading finds the first section of a name and the first key within it, ignoring case and
 * surrounding blanks. Writing returns a new text in which one line is changed or added and the
 * rest stays byte for byte. A separate check refuses entries whose characters would be taken for
 * structure when read again.
 */
#include "platform/ini/IniText.h"

#include <gtest/gtest.h>

namespace {

using platform::readIniValue;
using platform::writeIniValue;

TEST(IniText, ReadsWithPrivateProfileRules) {
    // The text mixes the odd forms a reader must bear: CRLF and LF line ends, a header without its
    // closing bracket and a last line without a line end.
    const std::string text = "; comment=no\r\n"
                             "[Adjustrack]\r\n"
                             "ATUSER = jane  \r\n"
                             "  atpass=7;200;\r\n"
                             "Quoted=\"  spaced  \"\r\n"
                             "Single='x'\r\n"
                             "Unmatched=\"x'\r\n"
                             "Inner=a \"b\" c\r\n"
                             "Empty=\r\n"
                             "NoEquals\r\n"
                             ";ATURL=commented\r\n"
                             "ATUSER=second\r\n"
                             "[ \xC4rger ]\r\n"
                             "key=umlaut\r\n"
                             "[adjustrack]\r\n"
                             "ATURL=in a later duplicate\r\n"
                             "[Last\n"
                             "k=no closing bracket";
    struct Case {
        const char* section;
        const char* key;
        // No value and an empty value differ: "Empty=" gives an empty string, while "NoEquals"
        // gives nullopt, which lets a caller use a default.
        std::optional<std::string> value;
    };
    // One pair of matching quotes around the whole value is removed, and the blanks inside them
    // stay. Unmatched quotes, or quotes further in, are kept. ATURL is not found although
    // [adjustrack] has it, because that section repeats the first one's name and the search ends
    // with the first.
    const Case cases[] = {
        {"Adjustrack", "ATUSER", "jane"}, // first key wins, blanks trimmed
        {"ADJUSTRACK", "atuser", "jane"},
        {" Adjustrack ", " ATUser ", "jane"},
        {"Adjustrack", "ATPass", "7;200;"}, // ";" inside a value is part of it
        {"Adjustrack", "Quoted", "  spaced  "},
        {"Adjustrack", "Single", "x"},
        {"Adjustrack", "Unmatched", "\"x'"},
        {"Adjustrack", "Inner", "a \"b\" c"},
        {"Adjustrack", "Empty", ""},
        {"Adjustrack", "NoEquals", std::nullopt},
        {"Adjustrack", "ATURL", std::nullopt},   // comment, and only the first section counts
        {"Adjustrack", "comment", std::nullopt}, // a line before any section
        {"\xE4RGER", "KEY", "umlaut"},           // Windows-1252 letters fold too
        {"Last", "k", "no closing bracket"},
        {"Missing", "ATUSER", std::nullopt},
        {"", "ATUSER", std::nullopt},
        {"Adjustrack", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readIniValue(text, c.section, c.key), c.value) << c.section << "/" << c.key;
    }
    EXPECT_EQ(readIniValue("", "a", "b"), std::nullopt);
}

TEST(IniText, WriteChangesOneLineAndKeepsTheRest) {
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // In the second case the line is kept up to and including "=", and all after it is replaced,
    // so "  Key = old" becomes "  Key =new" without the blank. In the third, c=3 goes right after
    // a=1, so the comment about T stays next to T. A header without a line end gets one before the
    // key is added.
    const Case cases[] = {
        // new text
        {"", "S", "k", "v", "[S]\nk=v\n"},
        // key rewritten in place, its spelling and what stands before "=" kept
        {"[S]\n  Key = old\nz=1\n", "s", "KEY", "new", "[S]\n  Key =new\nz=1\n"},
        // key added after the section's last entry, before trailing comments and blanks
        {"[S]\na=1\n; about T\n\n[T]\nb=2\n", "S", "c", "3",
         "[S]\na=1\nc=3\n; about T\n\n[T]\nb=2\n"},
        {"[S]\n", "S", "k", "v", "[S]\nk=v\n"},
        {"[S]", "S", "k", "v", "[S]\nk=v\n"},
        // section added at the end, after a blank line
        {"; top\n[T]\nb=2", "S", "k", "v", "; top\n[T]\nb=2\n\n[S]\nk=v\n"},
        {"[T]\nb=2\n\n", "S", "k", "v", "[T]\nb=2\n\n[S]\nk=v\n"},
        // only the first of duplicate sections and keys is touched
        {"[S]\nk=1\nk=2\n[S]\nk=3\n", "S", "k", "v", "[S]\nk=v\nk=2\n[S]\nk=3\n"},
        // CRLF files stay CRLF
        {"[S]\r\na=1\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
        {"[S]\r\na=1\r\n", "S", "a", "", "[S]\r\na=\r\n"},
        // the name as the caller writes it, without surrounding blanks
        {"", " New ", " Key ", " v ", "[New]\nKey= v \n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeIniValue(c.before, c.section, c.key, c.value), c.after) << c.before;
    }
}

TEST(IniText, WrittenValuesReadBack) {
    std::string text = "[S]\nx=1\n";
    const char* values[] = {"plain", "7;200;0;", "a=b", "", "[not a header]", "\xFC\xE9"};
    for (const char* value : values) {
        // Each round writes into the result of the last. The first adds k, and the other five
        // replace it, so a value that damaged the structure would also spoil later rounds or the
        // entry x.
        text = writeIniValue(text, "S", "k", value);
        EXPECT_EQ(readIniValue(text, "S", "k"), value);
        EXPECT_EQ(readIniValue(text, "S", "x"), "1");
    }
}

TEST(IniText, RefusesEntriesThatWouldNotReadBack) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        bool writable;
    };
    // A line break in any part would split the line. A "]" would end the section name early, and a
    // "=" would end the key. A key starting with "[" or ";" would read as a header or a comment,
    // and a key of blanks is empty once trimmed. In a value, those marks do no harm.
    const Case cases[] = {
        {"S", "k", "v", true},     {"S", "k", "a;b=c [d]", true}, {"S", "k", "two\nlines", false},
        {"S", "k", "cr\r", false}, {"S\n", "k", "v", false},      {"S", "k\n", "v", false},
        {"", "k", "v", false},     {"S", " ", "v", false},        {"a]b", "k", "v", false},
        {"S", "a=b", "v", false},  {"S", "[k", "v", false},       {"S", ";k", "v", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::isWritableIniEntry(c.section, c.key, c.value), c.writable)
            << c.section << "/" << c.key << "/" << c.value;
    }
}

} // namespace
