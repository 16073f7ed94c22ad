/*
 * Checks the two tray icon animations as drawn pixels: picture count, size, transparency, a change
 * at every step, and the direction in which the eyes look. Each test first calls guiApp, because
 * pixmaps need an existing QGuiApplication, and then renders frames through imageOf.
 */
#include "claimcheck/TrayIconPictures.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The application is made on the first call and never deleted; argc and argv are static because
// QGuiApplication keeps referring to them.
QGuiApplication& guiApp() {
    static int argc = 1;
    static char name[] = "pictures-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    return *app;
}

QImage imageOf(const platform::TImageList& list, int index) {
    return list.picture(index).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(TrayIconPictures, BothListsHaveTheirPicturesAt16By16WithTransparency) {
    guiApp();
    struct Case {
        const char* name;
        platform::TImageList list;
        int count;
    };
    const Case cases[] = {{"globe", claimcheck::GlobePictures(), 31},
                          {"eyes", claimcheck::EyesPictures(), 8}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.list.Count(), c.count) << c.name;
        for (int i = 0; i < c.count; ++i) {
            const QImage image = imageOf(c.list, i);
            ASSERT_EQ(image.size(), QSize(16, 16)) << c.name << i;
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.name << i;
            EXPECT_EQ(qAlpha(image.pixel(15, 0)), 0) << c.name << i;
            EXPECT_EQ(qAlpha(image.pixel(4, 10)), 255) << c.name << i;
            // Every step of the animation moves something.
            EXPECT_NE(image, imageOf(c.list, (i + 1) % c.count)) << c.name << i;
        }
    }
}

TEST(TrayIconPictures, EyesLookRightThenLeft) {
    guiApp();
    const platform::TImageList eyes = claimcheck::EyesPictures();
    // The darkest column of the left eye's pupil lies right of centre at frame 2 and left at 6.
    const auto pupilColumn = [&](int frame) {
        const QImage image = imageOf(eyes, frame);
        int darkest = 0;
        // One above the largest grey value, 255, so column 1 always replaces it; the strict
        // comparison below keeps the leftmost of equally dark columns.
        int darkestValue = 256;
        for (int x = 1; x < 8; ++x) {
            const int value = qGray(image.pixel(x, 11));
            if (value < darkestValue) {
                darkestValue = value;
                darkest = x;
            }
        }
        return darkest;
    };
    EXPECT_GT(pupilColumn(2), pupilColumn(0));
    EXPECT_LT(pupilColumn(6), pupilColumn(0));
}

} // namespace
