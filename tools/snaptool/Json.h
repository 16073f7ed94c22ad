// A minimal streaming JSON writer for the tools' machine-readable output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace snaptool {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    /// A UTF-8 string; a byte that is not part of a UTF-8 sequence is written as U+FFFD.
    JsonWriter& value(std::string_view text);
    /// A file's name, which on this system may be any bytes: a string when it is UTF-8, else
    /// {"bytes": the name's bytes in base64}, so that the output stays JSON and the file can
    /// still be found.
    JsonWriter& fileName(std::string_view name);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    /// A single-precision value, written with the fewest digits that read back as the same float.
    JsonWriter& value(float number);
    JsonWriter& value(bool flag);

    const std::string& text() const { return out_; }

private:
    void separate();

    std::string out_;
    std::vector<bool> firstInScope_;
    bool afterKey_ = false;
};

} // namespace snaptool
