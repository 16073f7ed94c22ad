// Formatting of a date and time by a picture, in the way of the platform's date formatter.
//
// Pictures are case-insensitive; the specifiers are
//   d dd ddd dddd    day, two-digit day, short and long day name
//   ddddd dddddd     the short and the long date picture of the settings
//   m mm mmm mmmm    month, two-digit month, short and long month name; right after an hour
//                    specifier m and mm give the minutes instead
//   yy yyyy          two- and four-digit year
//   h hh             hour (12-hour clock when an am/pm specifier follows before the next hour)
//   n nn s ss z zzz  minutes, seconds, milliseconds
//   t tt             the short and the long time picture of the settings
//   c                short date, then long time unless the time is exactly midnight
//   am/pm a/p        "am"/"pm" or "a"/"p" in the case written in the picture
//   ampm             the AM or PM designator of the settings
//   /  :             the date and the time separator of the settings
//   "..." '...'      literal text
// Every other character is copied as it is.
#pragma once

#include "platform/locale/FormatSettings.h"

#include <string>
#include <string_view>

namespace platform {

/// A point in local time, broken down.
struct LocalDateTime {
    int year = 2000;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;  // 0 to 23
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    /// 0 for Sunday to 6 for Saturday.
    int dayOfWeek() const;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

/// The current local time of the machine.
LocalDateTime currentLocalDateTime();

/// `value` written by `picture` with the conventions of `settings`; Windows-1252 text.
std::string formatDateTime(std::string_view picture, const LocalDateTime& value,
                           const FormatSettings& settings);

} // namespace platform
