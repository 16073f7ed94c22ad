/*
 * Splits a file name pattern once into the text before the number, the number's format and the
 * text after it, then joins these for each page. Parsing makes a single pass and gives up at the
 * first thing it does not accept, so a pattern that exists can format any page without further
 * checks.
 */
#include "tools/snaptool/PagePattern.h"

namespace snaptool {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<PagePattern> PagePattern::parse(std::string_view text) {
    PagePattern pattern;
    bool converted = false;
    std::string literal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            literal += text[i];
            continue;
        }
        ++i;
        if (i < text.size() && text[i] == '%') {
            literal += '%';
            continue;
        }
        if (converted) {
            return std::nullopt; // a second conversion
        }
        for (; i < text.size(); ++i) {
            const char flag = text[i];
            if (flag == '-') {
                pattern.leftAligned_ = true;
            } else if (flag == '0') {
                pattern.zeroPadded_ = true;
            } else if (flag == '+') {
                pattern.sign_ = '+';
            } else if (flag == ' ') {
                pattern.sign_ = pattern.sign_ == '+' ? '+' : ' '; // '+' wins, as in printf
            } else {
                break;
            }
        }
        int width = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            // Checking after each digit keeps the sum small: at most 99 * 10 + 9 is reached before
            // the refusal, so a long run of digits cannot overflow.
            width = width * 10 + (text[i] - '0');
            if (width > kMaxPatternWidth) {
                return std::nullopt;
            }
        }
        // This also refuses a percent sign at the end of the text, since the index is then past
        // the last character.
        if (i >= text.size() || (text[i] != 'd' && text[i] != 'i')) {
            return std::nullopt;
        }
        pattern.width_ = width;
        pattern.prefix_ = std::move(literal);
        literal.clear();
        converted = true;
    }
    if (!converted) {
        return std::nullopt;
    }
    pattern.suffix_ = std::move(literal);
    return pattern;
}

std::string PagePattern::fileFor(int page) const {
    // Widening before the negation lets even the smallest int be negated without overflow.
    std::string digits = std::to_string(page < 0 ? -static_cast<long long>(page) : page);
    std::string sign;
    if (page < 0) {
        sign = "-";
    } else if (sign_ != 0) {
        sign = std::string(1, sign_);
    }
    const std::size_t used = sign.size() + digits.size();
    const std::size_t pad = static_cast<std::size_t>(width_) > used ? width_ - used : 0;
    std::string number;
    if (leftAligned_) {
        number = sign + digits + std::string(pad, ' ');
    } else if (zeroPadded_) {
        // Zeros go between sign and digits: "%+04d" with page 7 has two characters used and two to
        // pad, giving "+007". Left alignment is tested first, so it overrides zero padding.
        number = sign + std::string(pad, '0') + digits;
    } else {
        number = std::string(pad, ' ') + sign + digits;
    }
    return prefix_ + number + suffix_;
}

} // namespace snaptool
