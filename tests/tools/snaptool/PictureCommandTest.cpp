#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using testing_support::runProgram;

std::string fixture(const std::string& name) {
    return (testing_support::sourceDir() / "tests/fixtures/pictures" / name).string();
}

TEST(SnaptoolPicture, RendersMetafilesAtTheirNaturalOrAGivenSize) {
    testing_support::TempDir dir;
    struct Case {
        std::string input;
        std::vector<std::string> sizeArgs;
    };
    const Case cases[] = {
        {"shapes.emf", {}},
        {"shapes.wmf", {}},
        {"text.emf", {"--width", "300", "--height", "120"}},
        {"text.wmf", {"--width", "250"}},
    };
    for (const Case& c : cases) {
        const auto out = (dir / (c.input + ".png")).string();
        std::vector<std::string> args{"picture", fixture(c.input), "-o", out};
        args.insert(args.end(), c.sizeArgs.begin(), c.sizeArgs.end());
        const auto result = runProgram(SNAPTOOL_PATH, args);
        ASSERT_EQ(result.exitCode, 0) << c.input << ": " << result.err;
        QImage image(QString::fromStdString(out));
        ASSERT_FALSE(image.isNull()) << c.input;
        if (c.sizeArgs.size() == 4) {
            EXPECT_EQ(image.size(), QSize(300, 120)) << c.input;
        } else if (c.sizeArgs.size() == 2) {
            EXPECT_EQ(image.width(), 250) << c.input;
        }
        // Something was drawn on the white background.
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y) {
            for (int x = 0; x < image.width() && !inked; ++x) {
                inked = qGray(image.pixel(x, y)) < 128;
            }
        }
        EXPECT_TRUE(inked) << c.input;
    }
}

TEST(SnaptoolPicture, BackgroundColourAndBadInput) {
    testing_support::TempDir dir;
    const auto out = (dir / "bg.png").string();
    ASSERT_EQ(runProgram(SNAPTOOL_PATH,
                         {"picture", fixture("shapes.emf"), "-o", out, "--background", "#102030"})
                  .exitCode,
              0);
    const QImage image(QString::fromStdString(out));
    int background = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            background += (image.pixel(x, y) & 0xFFFFFF) == 0x102030U ? 1 : 0;
        }
    }
    EXPECT_GT(background, 0) << "the background shows where the drawing leaves it";

    const auto garbage = dir.write("bad.emf", std::string("this is not a picture at all"));
    const auto failed = runProgram(SNAPTOOL_PATH, {"picture", garbage.string(), "-o", out});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.firstErrorLine().empty());
}

} // namespace
