/*
 * Checks the text of decimals, dates, times and dateTimes character by character, and converts
 * between base64 text and bytes. For a check, isValid puts a Scanner over the text and runs scan
 * steps that share and advance its one position, so their order is the order of the parts in the
 * text. A date or time scan that fails may leave the position midway, so the && chains end the
 * check there. The closing atEnd test is what turns down trailing characters. Base64 text is
 * stored without a check, and decoding skips what it does not know.
 */
#include "assignment_api/XSValues.h"

#include "platform/core/Errors.h"

#include <array>

namespace assignment {
namespace {

/// A cursor over a lexical form; every reader consumes only on success.
class Scanner {
public:
    explicit Scanner(std::string_view text)
        : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    bool accept(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    /// One or more digits; their count and (up to 9 digits) value.
    bool digits(std::size_t& count, long& value) {
        count = 0;
        value = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // Digits past the ninth are counted but left out of the value, so it stays at or below
            // 999999999 and fits a 32-bit long.
            if (count < 9) {
                value = value * 10 + (text_[pos_] - '0');
            }
            ++count;
            ++pos_;
        }
        return count > 0;
    }
    /// Exactly `width` digits.
    bool fixed(std::size_t width, long& value) {
        std::size_t count = 0;
        const std::size_t start = pos_;
        // The whole run of digits is read before its length is compared, so "123" fails for width
        // 2 instead of yielding 12 and leaving the 3.
        if (!digits(count, value) || count != width) {
            pos_ = start;
            return false;
        }
        return true;
    }
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    // Does no bounds check: the offset must be one where a digit has already been read.
    char firstDigitAt(std::size_t offset) const { return text_[offset]; }
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool isLeapYear(long year) {
    // 2000 and 2024 are leap years, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// -?yyyy-mm-dd, the year at least four digits, without leading zeros beyond four, never 0000.
bool scanDate(Scanner& in) {
    in.accept('-');
    // Taken after the sign, so that the leading zero test below looks at a digit and not at the
    // minus.
    const std::size_t yearStart = in.position();
    std::size_t yearDigits = 0;
    long year = 0;
    // Nine digits is the most that digits() returns in full, and the leap year test needs the full
    // year.
    if (!in.digits(yearDigits, year) || yearDigits < 4 || yearDigits > 9) {
        return false;
    }
    // "02024" fails here, while "0999" passes because its zero is needed to reach four digits.
    if (yearDigits > 4 && in.firstDigitAt(yearStart) == '0') {
        return false;
    }
    // Longer years made of zeros have already failed the leading zero test.
    if (yearDigits == 4 && year == 0) {
        return false;
    }
    long month = 0;
    long day = 0;
    if (!in.accept('-') || !in.fixed(2, month) || !in.accept('-') || !in.fixed(2, day)) {
        return false;
    }
    // February has 29 here; the last line of the function takes that day back for common years.
    static constexpr std::array<long, 12> kMonthDays = {31, 29, 31, 30, 31, 30,
                                                        31, 31, 30, 31, 30, 31};
    // The month range is tested first, which keeps the table index within 0 to 11.
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1]) {
        return false;
    }
    return !(month == 2 && day == 29 && !isLeapYear(year));
}

// hh:mm:ss(.s+)?, with 24:00:00 as the end of a day.
bool scanTime(Scanner& in) {
    long hour = 0;
    long minute = 0;
    long second = 0;
    if (!in.fixed(2, hour) || !in.accept(':') || !in.fixed(2, minute) || !in.accept(':') ||
        !in.fixed(2, second)) {
        return false;
    }
    bool fractionIsZero = true;
    if (in.accept('.')) {
        std::size_t count = 0;
        long fraction = 0;
        if (!in.digits(count, fraction)) {
            return false;
        }
        // A fraction longer than nine digits counts as nonzero, since its value leaves out the
        // later digits.
        fractionIsZero = fraction == 0 && count <= 9;
    }
    if (hour == 24) {
        return minute == 0 && second == 0 && fractionIsZero;
    }
    // A second of 60 is refused, so leap seconds do not pass.
    return hour < 24 && minute < 60 && second < 60;
}

// (Z|(+|-)hh:mm)?, at most 14:00 either way.
bool scanTimeZone(Scanner& in) {
    // The zone is optional, so the end of the text is a valid result here.
    if (in.atEnd() || in.accept('Z')) {
        return true;
    }
    if (!in.accept('+') && !in.accept('-')) {
        return false;
    }
    long hours = 0;
    long minutes = 0;
    if (!in.fixed(2, hours) || !in.accept(':') || !in.fixed(2, minutes)) {
        return false;
    }
    return minutes < 60 && (hours < 14 || (hours == 14 && minutes == 0));
}

std::string quoted(std::string_view text) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "'" + std::string + "'".
    std::string result;
    result.reserve(text.size() + 2);
    result.push_back('\'');
    result.append(text);
    result.push_back('\'');
    return result;
}

} // namespace

// At most one sign is taken: after a plus, a minus is left over and fails the end test, as does
// the exponent in "1e5".
bool DecimalLexicalForm::isValid(std::string_view text) {
    Scanner in(text);
    if (!in.accept('+')) {
        in.accept('-');
    }
    std::size_t whole = 0;
    std::size_t fraction = 0;
    long ignored = 0;
    // The result is ignored because either side of the point may be empty: "5." and ".5" pass,
    // while "." and "-" fail on the digit total.
    in.digits(whole, ignored);
    if (in.accept('.')) {
        in.digits(fraction, ignored);
    }
    return in.atEnd() && whole + fraction > 0;
}

void DecimalLexicalForm::fail(std::string_view text) {
    throw platform::EConvertError(quoted(text) + " is not a valid decimal value");
}

bool DateLexicalForm::isValid(std::string_view text) {
    Scanner in(text);
    // The date takes exactly two day digits, so in "2024-03-01-05:00" the third minus is left to
    // start the zone.
    return scanDate(in) && scanTimeZone(in) && in.atEnd();
}

void DateLexicalForm::fail(std::string_view text) {
    throw platform::EConvertError(quoted(text) + " is not a valid date");
}

bool TimeLexicalForm::isValid(std::string_view text) {
    Scanner in(text);
    return scanTime(in) && scanTimeZone(in) && in.atEnd();
}

void TimeLexicalForm::fail(std::string_view text) {
    throw platform::EConvertError(quoted(text) + " is not a valid time");
}

bool DateTimeLexicalForm::isValid(std::string_view text) {
    Scanner in(text);
    return scanDate(in) && in.accept('T') && scanTime(in) && scanTimeZone(in) && in.atEnd();
}

void DateTimeLexicalForm::fail(std::string_view text) {
    throw platform::EConvertError(quoted(text) + " is not a valid date and time");
}

namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

TBase64Binary TBase64Binary::fromXS(std::string_view text) {
    TBase64Binary value;
    value.text_.assign(text);
    return value;
}

TBase64Binary TBase64Binary::fromBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Missing bytes of the last group count as zero bits. The single byte 77 gives the indexes
        // 19 and 16, so the text is "TQ==".
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                    (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                    (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += left > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kBase64Alphabet[group & 63] : '=';
    }
    return fromXS(text);
}

std::vector<std::uint8_t> TBase64Binary::bytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(text_.size() / 4 * 3);
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text_) {
        if (c == '=') {
            break;
        }
        const auto index = kBase64Alphabet.find(c);
        if (index == std::string_view::npos) {
            continue; // line breaks and blanks inside the text
        }
        // Older bits may shift out at the top; just the lowest `bits` bits are still waiting to be
        // output.
        group = (group << 6) | static_cast<std::uint32_t>(index);
        bits += 6;
        // At most 6 bits wait between characters, so one character completes at most one byte. For
        // "TQ==", 19 and 16 make 1232 with 12 bits; 1232 >> 4 gives 77, and the 4 bits left are
        // dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((group >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace assignment
