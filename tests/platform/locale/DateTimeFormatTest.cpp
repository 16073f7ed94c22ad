/*
 * Checks the formatting of a date and time by a picture string, in which runs of letters stand for
 * parts such as day, month or hour. Names, separators and the standard pictures come from a
 * settings object, which some tests change. The meaning of a letter can depend on its neighbours,
 * so many cases differ in order or quoting alone.
 */
#include "platform/locale/DateTimeFormat.h"

#include <gtest/gtest.h>

namespace {

using platform::enUsFormatSettings;
using platform::formatDateTime;
using platform::FormatSettings;
using platform::LocalDateTime;

// The single-digit parts tell padded forms from plain ones, and 42 milliseconds tells z from zzz.
const LocalDateTime Afternoon{2024, 3, 5, 14, 7, 9, 42}; // a Tuesday
const LocalDateTime Midnight{2023, 12, 31, 0, 0, 0, 0};  // a Sunday
const LocalDateTime Noon{2024, 1, 1, 12, 30, 0, 5};

TEST(DateTimeFormat, PicturesWithUsConventions) {
    struct Case {
        const char* picture;
        LocalDateTime value;
        const char* expected;
    };
    // An am/pm mark changes the hour before it, so the formatter has to look ahead. A quoted 'h'
    // does not end that search, but a second real h does: "h, 'then' h ampm" gives 14 for the
    // first hour and 2 for the second. Written with a slash, the mark keeps the picture's own
    // case, while "ampm" takes the strings from the settings. More than six d count as six, and an
    // unclosed quote runs to the end.
    const Case cases[] = {
        {"ddddd", Afternoon, "3/5/2024"},
        {"dddddd", Afternoon, "Tuesday, March 5, 2024"},
        {"mm/dd/yy", Afternoon, "03/05/24"},
        {"dd/mm/yy", Afternoon, "05/03/24"},
        {"t", Afternoon, "2:07 PM"},
        {"tt", Afternoon, "2:07:09 PM"},
        {"hh:nn ampm", Afternoon, "02:07 PM"},
        {"hh:nn", Afternoon, "14:07"},
        // m right after an hour is the minute, elsewhere the month
        {"h:mm", Afternoon, "14:07"},
        {"mm h", Afternoon, "03 14"},
        {"d m yy yyyy", Afternoon, "5 3 24 2024"},
        {"ddd dddd mmm mmmm", Afternoon, "Tue Tuesday Mar March"},
        {"DD-MM-YYYY", Afternoon, "05-03-2024"},
        {"s ss z zzz", Afternoon, "9 09 42 042"},
        // the 12-hour clock and the forms of am/pm
        {"h am/pm", Afternoon, "2 pm"},
        {"h AM/PM", Midnight, "12 AM"},
        {"h Am/Pm", Noon, "12 Pm"},
        {"h a/p", Midnight, "12 a"},
        {"h A/P", Afternoon, "2 P"},
        {"h ampm", Noon, "12 PM"},
        {"h", Midnight, "0"},
        {"h 'h' ampm", Afternoon, "2 h PM"},
        {"h, 'then' h ampm", Afternoon, "14, then 2 PM"},
        // c leaves out a time of exactly midnight
        {"c", Afternoon, "3/5/2024 2:07:09 PM"},
        {"c", Midnight, "12/31/2023"},
        {"\"dd\" 'mm' x", Afternoon, "dd mm x"},
        {"yy 'unclosed", Afternoon, "24 unclosed"},
        {"dddddddd", Midnight, "Sunday, December 31, 2023"},
        {"", Afternoon, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatDateTime(c.picture, c.value, enUsFormatSettings()), c.expected)
            << c.picture;
    }
}

TEST(DateTimeFormat, SeparatorsAndNamesComeFromTheSettings) {
    FormatSettings settings = enUsFormatSettings();
    settings.dateSeparator = ".";
    settings.timeSeparator = "h";
    settings.timeAMString = "vorm.";
    settings.timePMString = "nachm.";
    settings.longMonthNames[2] = "M\xE4rz";
    // "/" and ":" are placeholders for the separators, not literal text. The "h" put in for ":"
    // must not be read as an hour again.
    EXPECT_EQ(formatDateTime("dd/mm/yy hh:nn ampm", Afternoon, settings), "05.03.24 02h07 nachm.");
    EXPECT_EQ(formatDateTime("d. mmmm", Afternoon, settings), "5. M\xE4rz");
}

TEST(DateTimeFormat, PicturesOfTheSettingsDoNotNestWithoutEnd) {
    FormatSettings settings = enUsFormatSettings();
    settings.shortDateFormat = "ddddd/c";
    settings.longTimeFormat = "tt";
    // The short date picture names itself and c. Both yield nothing when nested, so just the
    // separator is left.
    EXPECT_EQ(formatDateTime("ddddd", Afternoon, settings), "/");
    // The time is not midnight, so c adds a blank and the long time, whose nested tt is empty.
    EXPECT_EQ(formatDateTime("c", Afternoon, settings), "/ ");
}

TEST(DateTimeFormat, DayOfWeekFromTheCalendar) {
    EXPECT_EQ(Afternoon.dayOfWeek(), 2);
    EXPECT_EQ(Midnight.dayOfWeek(), 0);
    // Sunday is 0. 2000 is a leap year although divisible by 100, because it is divisible by 400.
    EXPECT_EQ((LocalDateTime{2000, 2, 29}.dayOfWeek()), 2);
}

} // namespace
