/*
 * Formats a date and time by walking a picture from left to right and appending to one buffer.
 * formatDateTime creates a PictureWriter for a single call; its write method groups equal letters
 * into a run, and the run's letter and length choose what is written. Specifiers that stand for a
 * picture of the settings make write call itself one level deeper. Two meanings depend on context:
 * an hour looks ahead for an am/pm specifier, and "m" looks back for an hour. The current time and
 * the weekday are worked out at the end from the system clock and the calendar.
 */
#include "platform/locale/DateTimeFormat.h"

#include "platform/locale/AnsiCase.h"

#include <chrono>
#include <cstddef>
#include <ctime>

namespace platform {

namespace {

// Only the text is folded, so the prefix must be given in upper case. `at` must not lie past the
// end of the text, since the subtraction below is unsigned.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (upperAscii(text[at + i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The length of the am/pm specifier starting at `at`, or 0.
std::size_t amPmLength(std::string_view picture, std::size_t at) {
    if (startsWithNoCase(picture, at, "AM/PM")) {
        return 5;
    }
    if (startsWithNoCase(picture, at, "AMPM")) {
        return 4;
    }
    if (startsWithNoCase(picture, at, "A/P")) {
        return 3;
    }
    return 0;
}

// Holds references to the value and the settings, so both must outlive the writer.
class PictureWriter {
public:
    PictureWriter(const LocalDateTime& value, const FormatSettings& settings)
        : value_(value)
        , settings_(settings) {}

    // Moves the buffer out, so it belongs after the last write.
    std::string take() { return std::move(out_); }

    // The pictures of the settings may name each other ("c" in a long date); one level of
    // nesting is followed, so that no picture can make the writer recurse without end.
    void write(std::string_view picture, int depth) {
        // Set by an hour and cleared by the next date or time specifier; separators, literals and
        // am/pm leave it alone. In "h:mm mm" the first "mm" is therefore minutes and the second
        // the month. Each nested picture starts with its own false flag.
        bool afterHour = false;
        std::size_t i = 0;
        while (i < picture.size()) {
            const char c = picture[i];
            if (c == '"' || c == '\'') {
                const std::size_t close = picture.find(c, i + 1);
                // A quote that is never closed makes the rest of the picture literal.
                const std::size_t end = close == std::string_view::npos ? picture.size() : close;
                out_.append(picture.substr(i + 1, end - i - 1));
                i = end == picture.size() ? end : end + 1;
                continue;
            }
            const char u = upperAscii(c);
            std::size_t count = 1;
            // Only letters form runs. Other characters are taken one by one, so "//" writes the
            // separator twice.
            if (u >= 'A' && u <= 'Z') {
                while (i + count < picture.size() && upperAscii(picture[i + count]) == u) {
                    ++count;
                }
            }
            switch (u) {
            case 'D':
                writeDay(count, depth);
                afterHour = false;
                break;
            case 'M':
                if (afterHour) {
                    writeNumber(value_.minute, count >= 2 ? 2 : 1);
                } else {
                    writeMonth(count);
                }
                afterHour = false;
                break;
            case 'Y':
                if (count <= 2) {
                    // The year 2007 gives 7 here and is padded to "07".
                    writeNumber(value_.year % 100, 2);
                } else {
                    writeNumber(value_.year, 4);
                }
                afterHour = false;
                break;
            case 'H':
                // The search starts behind the hour's own run, which would otherwise end it at
                // once. With "h:mm AMPM" the hour 15 is written as 3.
                writeHour(count, twelveHourClock(picture, i + count));
                afterHour = true;
                break;
            case 'N':
                writeNumber(value_.minute, count >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'S':
                writeNumber(value_.second, count >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'Z':
                // Two or more letters pad to three digits, so 7 milliseconds become "007".
                writeNumber(value_.millisecond, count >= 2 ? 3 : 1);
                afterHour = false;
                break;
            case 'T':
                // Inside a nested picture this specifier writes nothing, which is what ends the
                // recursion.
                if (depth == 0) {
                    write(count == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat,
                          depth + 1);
                }
                afterHour = false;
                break;
            case 'C':
                // Each "c" stands alone, so the run is cut back to one letter and "cc" writes the
                // date and time twice.
                count = 1;
                if (depth == 0) {
                    write(settings_.shortDateFormat, depth + 1);
                    if (value_.hour != 0 || value_.minute != 0 || value_.second != 0 ||
                        value_.millisecond != 0) {
                        out_ += ' ';
                        write(settings_.longTimeFormat, depth + 1);
                    }
                }
                afterHour = false;
                break;
            case 'A':
                // The length of the whole specifier replaces the run length. For "am/pm" the run
                // is 1 but 5 characters are skipped; otherwise the "m" would be read as a month or
                // minutes.
                count = writeAmPm(picture, i);
                break;
            case '/':
                out_ += settings_.dateSeparator;
                break;
            case ':':
                out_ += settings_.timeSeparator;
                break;
            default:
                out_.append(picture.substr(i, count));
                break;
            }
            i += count;
        }
    }

private:
    void writeNumber(int number, int digits) {
        // Pads with zeros but never shortens: 5 with two digits gives "05", 12 with one digit
        // gives "12".
        std::string text = std::to_string(number);
        if (static_cast<int>(text.size()) < digits) {
            text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
        }
        out_ += text;
    }

    void writeDay(std::size_t count, int depth) {
        switch (count) {
        case 1:
        case 2:
            writeNumber(value_.day, static_cast<int>(count));
            break;
        case 3:
            // dayOfWeek counts from Sunday as 0, the same order as the name arrays.
            out_ += settings_.shortDayNames[static_cast<std::size_t>(value_.dayOfWeek())];
            break;
        case 4:
            out_ += settings_.longDayNames[static_cast<std::size_t>(value_.dayOfWeek())];
            break;
        default:
            // Five letters give the short date and six or more the long one. In a nested picture
            // they write nothing.
            if (depth == 0) {
                write(count == 5 ? settings_.shortDateFormat : settings_.longDateFormat, depth + 1);
            }
            break;
        }
    }

    void writeMonth(std::size_t count) {
        // Maps 1 to 12 onto 0 to 11. Adding 12 keeps the index from going negative for month 0,
        // which lands on 11.
        const auto index = static_cast<std::size_t>((value_.month - 1 + 12) % 12);
        switch (count) {
        case 1:
        case 2:
            writeNumber(value_.month, static_cast<int>(count));
            break;
        case 3:
            out_ += settings_.shortMonthNames[index];
            break;
        default:
            out_ += settings_.longMonthNames[index];
            break;
        }
    }

    void writeHour(std::size_t count, bool twelveHour) {
        int hour = value_.hour;
        if (twelveHour) {
            // Hour 0 and hour 12 both become 12, and 13 becomes 1.
            hour %= 12;
            if (hour == 0) {
                hour = 12;
            }
        }
        writeNumber(hour, count >= 2 ? 2 : 1);
    }

    // Whether an am/pm specifier follows the hour before the next hour specifier.
    static bool twelveHourClock(std::string_view picture, std::size_t from) {
        // Quoted text is jumped over, so an "a/p" inside quotes does not switch the clock. Another
        // hour ends the search: in "h h am/pm" only the second hour uses twelve hours. After an
        // unclosed quote only literal text remains, hence false.
        for (std::size_t i = from; i < picture.size(); ++i) {
            const char c = picture[i];
            if (c == '"' || c == '\'') {
                const std::size_t close = picture.find(c, i + 1);
                if (close == std::string_view::npos) {
                    return false;
                }
                i = close;
            } else if (upperAscii(c) == 'H') {
                return false;
            } else if (upperAscii(c) == 'A' && amPmLength(picture, i) != 0) {
                return true;
            }
        }
        return false;
    }

    // Writes the am/pm specifier at `at` (or the letter itself) and gives its length.
    std::size_t writeAmPm(std::string_view picture, std::size_t at) {
        const bool morning = value_.hour < 12;
        switch (amPmLength(picture, at)) {
        case 5:
            // The text is copied from the picture, which keeps its case. The afternoon half starts
            // 3 characters in, behind "am/".
            out_.append(picture.substr(morning ? at : at + 3, 2));
            return 5;
        case 4:
            out_ += morning ? settings_.timeAMString : settings_.timePMString;
            return 4;
        case 3:
            out_ += picture[morning ? at : at + 2];
            return 3;
        default:
            // A plain "a" is copied alone and counts as 1, so the next letter is examined afresh
            // and may start a specifier.
            out_ += picture[at];
            return 1;
        }
    }

    const LocalDateTime& value_;
    const FormatSettings& settings_;
    std::string out_;
};

} // namespace

int LocalDateTime::dayOfWeek() const {
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(date)).c_encoding());
}

LocalDateTime currentLocalDateTime() {
    const auto now = std::chrono::system_clock::now();
    // Seconds and milliseconds come from the same clock reading, so they cannot belong to
    // different moments.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    const auto sinceEpoch = now.time_since_epoch();
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    // std::tm counts years from 1900 and months from 0. The values must follow the member order of
    // LocalDateTime.
    return LocalDateTime{parts.tm_year + 1900,
                         parts.tm_mon + 1,
                         parts.tm_mday,
                         parts.tm_hour,
                         parts.tm_min,
                         parts.tm_sec,
                         static_cast<int>(milliseconds)};
}

std::string formatDateTime(std::string_view picture, const LocalDateTime& value,
                           const FormatSettings& settings) {
    PictureWriter writer(value, settings);
    writer.write(picture, 0);
    return writer.take();
}

} // namespace platform
