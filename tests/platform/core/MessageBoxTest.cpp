/*
 * Covers how an exception becomes an error box: applicationErrorText finishes the message, and
 * showApplicationError sends it with the application title to the current message box service. The
 * second test installs a recording service, so that the request itself can be compared.
 */
#include "platform/core/MessageBox.h"

#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace {

using platform::applicationErrorText;

TEST(ApplicationErrorText, AppendsFullStopOnlyAfterCharactersSortingAfterIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // The last character is compared with '.', code 46: '/' is 47 and gets a full stop, ',' is 44
    // and does not. An empty message has no last character and stays empty.
    const Case cases[] = {
        {"Stream read error", "Stream read error."},
        {"Unexpected code found in report file.", "Unexpected code found in report file."},
        {"Done!", "Done!"},        // '!' sorts before '.'
        {"Value 10", "Value 10."}, // digits sort after '.'
        {"List,", "List,"},        // ',' sorts before '.'
        {"Path/", "Path/."},       // '/' sorts right after '.'
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applicationErrorText(c.message), c.shown) << c.message;
    }
}

TEST(ApplicationError, ShowsErrorBoxWithTitleAndSkipsSilentAbort) {
    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scope(boxes);
    platform::setApplicationTitle("ValMor File Previewer");

    platform::showApplicationError(platform::EAbort());
    EXPECT_TRUE(boxes.shown.empty());

    platform::showApplicationError(platform::EReadError());
    ASSERT_EQ(boxes.shown.size(), 1U);
    const platform::MessageBoxRequest expected{"Stream read error.", "ValMor File Previewer",
                                               platform::MessageKind::Error,
                                               platform::MessageButtons::Ok};
    EXPECT_EQ(boxes.shown[0], expected);
}

} // namespace
