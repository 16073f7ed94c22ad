/*
 * Builds the settings of a few named locales and checks them in two ways: through the text
 * formatDateTime makes with them, and by reading their month and day names directly. One fixed
 * local time runs through a row of pictures per locale, so a mismatch names one locale and one
 * picture. The last test covers names that stand for no real locale, which must give the same
 * settings as enUsFormatSettings().
 */
#include "platform/locale/FormatSettings.h"

#include "platform/locale/DateTimeFormat.h"

#include <gtest/gtest.h>

namespace {

using platform::formatDateTime;
using platform::formatSettingsForLocale;
using platform::LocalDateTime;

// Month, day, minute and second have one digit, which shows whether a picture pads with zeros;
// hour 14 tells a 12-hour clock from a 24-hour one.
const LocalDateTime Afternoon{2024, 3, 5, 14, 7, 9, 42};

// The eight pictures of the date and time macros, as a report shows them in the locales the
// locale library knows (its own data, so the machine's configuration plays no part).
TEST(FormatSettings, MacroPicturesFollowTheLocale) {
    struct Case {
        const char* locale;
        std::vector<std::string> expected;
    };
    const char* pictures[] = {"ddddd", "dddddd", "mm/dd/yy",   "dd/mm/yy",
                              "t",     "tt",     "hh:nn ampm", "hh:nn"};
    // expected[i] belongs to pictures[i], so both lists keep one order. The slash in a picture
    // stands for the locale's own date separator: mm/dd/yy gives 03.05.24 for de_DE.
    const Case cases[] = {
        {"en_US",
         {"3/5/24", "Tuesday, March 5, 2024", "03/05/24", "05/03/24", "2:07 PM", "2:07:09 PM",
          "02:07 PM", "14:07"}},
        {"de_DE",
         {"05.03.24", "Dienstag, 5. M\xE4rz 2024", "03.05.24", "05.03.24", "14:07", "14:07:09",
          "02:07 PM", "14:07"}},
        {"en_GB",
         {"05/03/2024", "Tuesday, 5 March 2024", "03/05/24", "05/03/24", "14:07", "14:07:09",
          "02:07 pm", "14:07"}},
    };
    for (const Case& c : cases) {
        const auto settings = formatSettingsForLocale(c.locale);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(formatDateTime(pictures[i], Afternoon, settings), c.expected[i])
                << c.locale << " " << pictures[i];
        }
    }
}

TEST(FormatSettings, NamesAreAnsiTextSundayFirst) {
    const auto settings = formatSettingsForLocale("fr_FR");
    // Months count from 0, so index 1 is February. The é is the single byte E9, not UTF-8's two.
    EXPECT_EQ(settings.longMonthNames[1], "f\xE9vrier");
    EXPECT_EQ(settings.longDayNames[0], "dimanche");
    EXPECT_EQ(settings.longDayNames[6], "samedi");
}

TEST(FormatSettings, NoLocaleGivesUsEnglish) {
    for (const char* name : {"C", "POSIX", "not a locale"}) {
        EXPECT_EQ(formatSettingsForLocale(name), platform::enUsFormatSettings()) << name;
    }
}

} // namespace
