#include "platform/locale/FormatSettings.h"

#include <gtest/gtest.h>

// Runs with LC_ALL, LC_TIME and LANG set to C (see CMakeLists.txt).
TEST(SystemFormatSettings, WithoutAConfiguredLocaleTheyAreUsEnglish) {
    EXPECT_EQ(platform::systemFormatSettings(), platform::enUsFormatSettings());
}
