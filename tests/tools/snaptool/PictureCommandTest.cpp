/*
 * Runs snaptool's picture command as a child process and judges it by exit status, error text and
 * the pixels of the PNG it writes. The inputs are stored fixtures or metafiles recorded here with
 * EmfRecorder; recorded bytes are also loaded into a TMetafile, so that the expected sizes come
 * from the metafile's own width and height. Each test works in its own temporary folder. The exit
 * status separates two kinds of failure: 1 for input that is no picture, 2 for arguments that
 * cannot be used, the latter together with the usage text.
 */
#include "platform/pictures/EmfRecorder.h"
#include "platform/pictures/Metafile.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using testing_support::runProgram;

std::string fixture(const std::string& name) {
    return (testing_support::sourceDir() / "tests/fixtures/pictures" / name).string();
}

TEST(SnaptoolPicture, RendersMetafilesAtTheirNaturalOrAGivenSize) {
    testing_support::TempDir dir;
    // No size arguments leave the natural size, which is not compared here; four arguments fix
    // both sides; two give the width and leave the height to the tool.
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
                // Any pixel darker than middle grey counts as drawn, and both loops stop at the
                // first one. A blank white picture has none and fails the test.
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
            // The mask drops the alpha byte, so the comparison is on red, green and blue alone.
            background += (image.pixel(x, y) & 0xFFFFFF) == 0x102030U ? 1 : 0;
        }
    }
    EXPECT_GT(background, 0) << "the background shows where the drawing leaves it";

    const auto garbage = dir.write("bad.emf", std::string("this is not a picture at all"));
    // The output name still holds the good PNG from the run above, so this run is judged by its
    // status and message, not by whether a file exists.
    const auto failed = runProgram(SNAPTOOL_PATH, {"picture", garbage.string(), "-o", out});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.firstErrorLine().empty());
}

TEST(SnaptoolPicture, AHugeFrameIsBoundedOnItsLongerSideUnlessASizeIsGiven) {
    testing_support::ensureGuiApplication(); // the recorder measures with the toolkit's fonts
    testing_support::TempDir dir;
    // A frame more than three metres wide at 96 pixels per inch; its left half is filled.
    const platform::gdi::Size natural{12047, 15591};
    platform::EmfRecorder recorder(natural);
    recorder.setPen({platform::gdi::psClear, platform::gdi::pmCopy, 1, platform::gdi::clBlack});
    recorder.setBrush({platform::gdi::bsSolid, platform::gdi::clBlack, nullptr});
    // The fill ends at half the width, 12047 / 2 = 6023, and runs one unit past the height. With
    // the clear pen there is no outline, so the right half keeps the background.
    recorder.rectangle({0, 0, natural.cx / 2, natural.cy + 1});
    const std::vector<std::uint8_t> bytes = recorder.metafile();
    platform::TMetafile metafile;
    metafile.loadFromBytes(bytes);
    ASSERT_GT(metafile.width(), 12000);
    const auto input =
        dir.write("huge.emf", std::vector<unsigned char>(bytes.begin(), bytes.end()));

    const auto scaledWidth = [&](int height) {
        // Converting the height first makes the whole quotient floating point; integer division
        // would truncate before lround could round. For a 12047 by 15591 metafile, a height of
        // 4096 gives 3164.9, so 3165.
        return static_cast<int>(std::lround(double(height) * metafile.width() / metafile.height()));
    };
    const struct {
        std::vector<std::string> sizeArgs;
        QSize expected;
    } cases[] = {
        {{}, QSize(scaledWidth(4096), 4096)},
        {{"--height", "600"}, QSize(scaledWidth(600), 600)},
        {{"--width", "40", "--height", "30"}, QSize(40, 30)},
    };
    for (const auto& c : cases) {
        // The expected width differs from case to case, so it is enough to name the failing one.
        SCOPED_TRACE(c.expected.width());
        const auto out = (dir / "huge.png").string();
        std::vector<std::string> args{"picture", input.string(), "-o", out};
        args.insert(args.end(), c.sizeArgs.begin(), c.sizeArgs.end());
        const auto result = runProgram(SNAPTOOL_PATH, args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const QImage image(QString::fromStdString(out));
        ASSERT_EQ(image.size(), c.expected);
        // The whole frame is drawn into the bitmap, not a corner of it.
        EXPECT_EQ(qGray(image.pixel(image.width() / 4, image.height() / 2)), 0);
        // A quarter of the way across lies in the black half, three quarters in the empty half. A
        // picture cropped to the top left corner instead of scaled would be black at both points.
        EXPECT_EQ(qGray(image.pixel(image.width() * 3 / 4, image.height() / 2)), 255);
    }

    // A wide picture is bounded by its width.
    platform::EmfRecorder wide({9000, 300});
    // Nothing is drawn into this one because only its size matters. At 9000 by 300 the width is
    // the longer side: it becomes 4096 and the height 4096 × 300 / 9000 = 136.5, rounded to 137.
    const std::vector<std::uint8_t> wideBytes = wide.metafile();
    platform::TMetafile wideMetafile;
    wideMetafile.loadFromBytes(wideBytes);
    const auto wideInput =
        dir.write("wide.emf", std::vector<unsigned char>(wideBytes.begin(), wideBytes.end()));
    const auto out = (dir / "wide.png").string();
    ASSERT_EQ(runProgram(SNAPTOOL_PATH, {"picture", wideInput.string(), "-o", out}).exitCode, 0);
    const QImage image(QString::fromStdString(out));
    EXPECT_EQ(image.size(),
              QSize(4096, static_cast<int>(
                              std::lround(4096.0 * wideMetafile.height() / wideMetafile.width()))));
}

TEST(SnaptoolPicture, UnusableArgumentsExitWithTheUsageStatus) {
    testing_support::TempDir dir;
    const std::string input = fixture("shapes.emf");
    const std::string out = (dir / "out.png").string();
    // Covers an unknown option before and after the input, a missing output, a missing input, a
    // zero and a non-numeric width, a colour that is not in the # form, an option without its
    // value, and a second input.
    const std::vector<std::string> cases[] = {
        {"picture", "--bogus"},
        {"picture", input, "-o", out, "--bogus"},
        {"picture", input},
        {"picture", "-o", out},
        {"picture", input, "-o", out, "--width", "0"},
        {"picture", input, "-o", out, "--width", "wide"},
        {"picture", input, "-o", out, "--background", "blue"},
        {"picture", input, "-o", out, "--height"},
        {"picture", input, input, "-o", out},
    };
    for (const auto& args : cases) {
        const auto result = runProgram(SNAPTOOL_PATH, args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_TRUE(result.firstErrorLine().starts_with("snaptool: ")) << result.err;
        EXPECT_NE(result.err.find("usage: snaptool picture"), std::string::npos) << result.err;
    }
    // Checked once after all cases, since they share the output name: a file written by any of
    // them would still be here.
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
