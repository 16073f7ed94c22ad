// Values of the XML Schema types whose text must survive a read and a write unchanged.
//
// A decimal, date, time or dateTime is held as its checked lexical form, not as a binary value:
// converting "1.50" to a double or "2024-03-01T08:00:00-05:00" to a UTC time and back would
// change the text the service sent. Each value is null until set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assignment {

/// The lexical rules of one XML Schema type: a check and the conversion error it raises.
struct DecimalLexicalForm {
    static bool isValid(std::string_view text);
    [[noreturn]] static void fail(std::string_view text);
};
struct DateLexicalForm {
    static bool isValid(std::string_view text);
    [[noreturn]] static void fail(std::string_view text);
};
struct TimeLexicalForm {
    static bool isValid(std::string_view text);
    [[noreturn]] static void fail(std::string_view text);
};
struct DateTimeLexicalForm {
    static bool isValid(std::string_view text);
    [[noreturn]] static void fail(std::string_view text);
};

/// A nullable value kept as its XML Schema text.
template <class LexicalForm>
class TXSValue {
public:
    /// A null value.
    TXSValue() = default;

    /// The value written as `text`; throws platform::EConvertError when it is not of the form.
    static TXSValue fromXS(std::string_view text) {
        if (!LexicalForm::isValid(text)) {
            LexicalForm::fail(text);
        }
        TXSValue value;
        value.text_.assign(text);
        value.null_ = false;
        return value;
    }

    bool isNull() const { return null_; }
    /// The XML text; empty for a null value.
    const std::string& text() const { return text_; }

    friend bool operator==(const TXSValue&, const TXSValue&) = default;

private:
    std::string text_;
    bool null_ = true;
};

using TXSDecimal = TXSValue<DecimalLexicalForm>;
using TXSDate = TXSValue<DateLexicalForm>;
using TXSTime = TXSValue<TimeLexicalForm>;
using TXSDateTime = TXSValue<DateTimeLexicalForm>;

/// A byte sequence kept as the base64 text it came in (reading never fails on it).
class TBase64Binary {
public:
    TBase64Binary() = default;
    static TBase64Binary fromXS(std::string_view text);
    static TBase64Binary fromBytes(const std::vector<std::uint8_t>& bytes);

    const std::string& text() const { return text_; }
    /// The decoded bytes; characters outside the base64 alphabet are skipped.
    std::vector<std::uint8_t> bytes() const;

    friend bool operator==(const TBase64Binary&, const TBase64Binary&) = default;

private:
    std::string text_;
};

} // namespace assignment
