// The tools' JSON writer: strings stay UTF-8 whatever bytes they are given, and a file's name
// that is not UTF-8 is given by its bytes.
#include "tools/snaptool/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonWriter, EveryStringItWritesIsUtf8) {
    const struct {
        const char* what;
        std::string text;
        std::string written;
    } cases[] = {
        {"two-byte é", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"a four-byte character", "\xF0\x9F\x93\x84", "\"\xF0\x9F\x93\x84\""},
        {"Latin-1 é", "caf\xE9", "\"caf\\ufffd\""},
        {"a stray continuation byte", "a\x80z", "\"a\\ufffdz\""},
        {"an overlong slash", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"a surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"a sequence cut short", "\xE2\x82", "\"\\ufffd\\ufffd\""},
        {"quotes and controls", "a\"\\\n\x01", "\"a\\\"\\\\\\n\\u0001\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(snaptool::JsonWriter().value(c.text).text(), c.written);
    }
}

// A valid name is written as a plain string. Otherwise the whole name, not just the bad byte, goes
// into an object as Base64: 2F 61 2F E9 becomes "L2Ev6Q==", from which the exact name can be
// recovered.
TEST(JsonWriter, AFileNameThatIsNotUtf8IsGivenByItsBytes) {
    const struct {
        std::string name;
        std::string written;
    } cases[] = {
        {"/archive/claim-\xC3\xA9.VFP", "\"/archive/claim-\xC3\xA9.VFP\""},
        {"/a/\xE9", R"({"bytes":"L2Ev6Q=="})"},
        {"\xFF", R"({"bytes":"/w=="})"},
        {"x\xFFyz", R"({"bytes":"eP95eg=="})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        snaptool::JsonWriter json;
        // The key after the name checks that the comma is right after both forms, string and
        // nested object.
        json.beginObject().key("file").fileName(c.name).key("page").value(1).endObject();
        EXPECT_EQ(json.text(), "{\"file\":" + c.written + ",\"page\":1}");
    }
}

} // namespace
