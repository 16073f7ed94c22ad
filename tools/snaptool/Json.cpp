/*
 * Builds a JSON text in out_ by appending to it with each begin, key, value and end call.
 * separate() places the commas from two pieces of state: afterKey_, and firstInScope_ with one
 * entry for each open object or array. Nesting is not checked, so callers have to pair each begin
 * with its own end and follow each key with one value. Strings come out as valid UTF-8 whatever
 * bytes go in: value() replaces the bad ones, while fileName() keeps them recoverable as base64.
 */
#include "tools/snaptool/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace snaptool {

namespace {

/// How many bytes the UTF-8 sequence at `text[at]` takes; 0 when none starts there: a stray
/// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF or a sequence
/// cut short.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    // Offsets count from `at`, which has to lie inside the text because the lead byte is read
    // without a check.
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[at + i]);
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80; // the bounds of the second byte that keep the form shortest
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 90 would already encode U+110000, one past the last code point.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first so that no byte past the end of the text is read.
    if (at + length > text.size() || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceAt(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

// Each group of up to three bytes gives four digits, padded with '=' when bytes are missing: "Ma"
// is 0x4D61, which splits into 19, 22 and 4 and gives "TWE=".
std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
        out += left > 2 ? kDigits[group & 63] : '=';
    }
    return out;
}

} // namespace

// In {"a":1,"b":2} the key "a" finds its scope still empty and clears the mark, the 1 only uses up
// afterKey_, and the key "b" then gets the comma.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!firstInScope_.empty()) {
        if (!firstInScope_.back()) {
            out_ += ',';
        }
        firstInScope_.back() = false;
    }
}

JsonWriter& JsonWriter::beginObject() {
    // Runs before the new scope is pushed, so that the comma and the mark belong to the enclosing
    // one.
    separate();
    out_ += '{';
    firstInScope_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    firstInScope_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    firstInScope_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    firstInScope_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    // Writes the name as an ordinary string, escapes included. afterKey_ is set only afterwards,
    // since the separate() call in here would use it up.
    value(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    out_ += '"';
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // JSON is UTF-8: a byte that starts no sequence becomes the replacement character.
            const std::size_t length = utf8SequenceAt(text, at);
            // Only one byte is skipped, so a sequence cut short after two bytes gives two
            // replacement characters and a valid character right behind it is kept.
            if (length == 0) {
                out_ += "\\ufffd";
                ++at;
            } else {
                out_.append(text.substr(at, length));
                at += length;
            }
            continue;
        }
        ++at;
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out_ += escaped;
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::fileName(std::string_view name) {
    if (isUtf8(name)) {
        return value(name);
    }
    // A name made of the single byte FF becomes {"bytes":"/w=="}, so readers have to expect either
    // a string or an object here.
    return beginObject().key("bytes").value(base64(name)).endObject();
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(float number) {
    separate();
    if (!std::isfinite(number)) {
        out_ += "null"; // JSON has no infinities or NaN; a damaged file may hold them
        return *this;
    }
    char digits[32];
    // Gives the shortest digits that read back as the same float, so 0.1f is written as 0.1. No
    // NUL is written, hence the append up to result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out_.append(digits, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    return *this;
}

} // namespace snaptool
