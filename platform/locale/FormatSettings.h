// The user's conventions for writing dates and times: the pictures behind the "short date",
// "long date", "short time" and "long time" of date formatting, the separators that "/" and ":"
// stand for, the AM/PM designators and the month and day names.
//
// All texts are Windows-1252, like every text of the report engine. The pictures use the syntax
// of formatDateTime (DateTimeFormat.h), not the locale library's own pattern syntax.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

struct FormatSettings {
    std::string shortDateFormat;
    std::string longDateFormat;
    std::string shortTimeFormat;
    std::string longTimeFormat;
    std::string dateSeparator;
    std::string timeSeparator;
    std::string timeAMString;
    std::string timePMString;
    std::array<std::string, 12> shortMonthNames; // January first
    std::array<std::string, 12> longMonthNames;
    std::array<std::string, 7> shortDayNames; // Sunday first
    std::array<std::string, 7> longDayNames;

    friend bool operator==(const FormatSettings&, const FormatSettings&) = default;
};

/// United States English as the desktop sets it up out of the box (short date M/d/yyyy). Used
/// when no locale is configured.
const FormatSettings& enUsFormatSettings();

/// The conventions of the named locale ("de_DE", "en_GB", ...). The C and POSIX locales, and
/// names no locale answers to, give enUsFormatSettings().
FormatSettings formatSettingsForLocale(std::string_view localeName);

/// The conventions of the user's locale (from the environment: LC_ALL, LC_TIME, LANG); read once
/// and kept for the life of the program.
const FormatSettings& systemFormatSettings();

} // namespace platform
