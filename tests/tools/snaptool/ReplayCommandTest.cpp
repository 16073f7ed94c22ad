#include "platform/core/Stream.h"
#include "snapshot/RPFiler.h"
#include "tests/snapshot/MeasuringDevice.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::ProgramResult;

ProgramResult snaptool(const std::vector<std::string>& args) {
    return testing_support::runProgram(SNAPTOOL_PATH, args);
}

class SnaptoolReplay : public ::testing::Test {
protected:
    /// A snapshot of the pages drawn by `pages`, each `width` × `height` inches.
    std::string write(const std::string& name,
                      const std::vector<std::function<void(snapshot::TReportFiler&)>>& pages,
                      double width = 8.5, double height = 11) {
        testing_support::MeasuringDevice device(96);
        platform::TMemoryStream out;
        snapshot::TReportFiler filer;
        filer.SetDevice(&device);
        filer.SetStream(&out);
        filer.SetPageSize(width, height);
        filer.BeginDoc();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                filer.NewPage();
            }
            pages[i](filer);
        }
        filer.EndDoc();
        return dir.write(name, std::vector<unsigned char>(out.bytes().begin(), out.bytes().end()))
            .string();
    }
    testing_support::TempDir dir;
};

void textPage(snapshot::TReportFiler& r) {
    r.SetLineY(1);
    r.TextFromLeft("Caf\xE9 au lait", 1);
    r.TextCentered("Net \x01"
                   "B1\x04"
                   "Total",
                   4);
    r.OnlyPrinter();
    r.TextFromLeft("for printers only", 1);
    r.AnyDestination();
    r.TextToRight("Page \xFD$RPCM11 of \xFD$RPCM10", 7);
}

void secondPage(snapshot::TReportFiler& r) {
    r.OnlyPreview();
    r.TextJustified("spread out", 1, 3);
    r.TextRect({{1, 2}, {3, 2.5}}, 1, 2.4, "in a box");
}

TEST_F(SnaptoolReplay, PrintsEachPagesTextsAsThePreviewDrawsThem) {
    const std::string file = write("texts.vfp", {textPage, secondPage});
    const ProgramResult all = snaptool({"text", file});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "page 1\nCafé au lait\nNet Total\nPage 1 of 2\n"
                       "page 2\nspread out\nin a box\n");

    const ProgramResult second = snaptool({"text", file, "--page", "2"});
    EXPECT_EQ(second.out, "page 2\nspread out\nin a box\n");
}

TEST_F(SnaptoolReplay, ReportsFailuresWithTheSystemsMessageFirst) {
    const std::string file = write("texts.vfp", {textPage});
    std::vector<unsigned char> bytes = testing_support::readFile(file);
    bytes.resize(bytes.size() - 12);
    const std::string cut = dir.write("cut.vfp", bytes).string();

    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {{"text", cut}, "Stream read error"},
        {{"render", cut, "-o", (dir.path() / "cut.png").string()}, "Stream read error"},
        {{"text", (dir.path() / "missing.vfp").string()},
         "Error initializing input stream \"" + (dir.path() / "missing.vfp").string() + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ProgramResult result = snaptool(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.firstErrorLine(), c.firstLine);
    }
    EXPECT_EQ(snaptool({"render", file}).exitCode, 2); // no output named
    EXPECT_EQ(snaptool({"render", file, "--dpi", "0", "-o", "x.png"}).exitCode, 2);
}

struct RenderCase {
    int dpi;
    int zoom;
    int width, height;            // the bitmap
    int left, top, right, bottom; // the filled rectangle, right and bottom exclusive
};

class SnaptoolRender : public SnaptoolReplay, public testing::WithParamInterface<RenderCase> {};

TEST_P(SnaptoolRender, DrawsThePageInItsFrameAtTheResolutionAndZoom) {
    const RenderCase& c = GetParam();
    const std::string file = write("box.vfp", {[](snapshot::TReportFiler& r) {
                                       r.SetBrushColor(0xFF0000); // blue
                                       r.FillRect({{0.5, 0.25}, {1.5, 0.75}});
                                   }},
                                   2, 1);
    const std::string png = (dir.path() / "box.png").string();
    const ProgramResult result = snaptool({"render", file, "--dpi", std::to_string(c.dpi), "--zoom",
                                           std::to_string(c.zoom), "-o", png});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    const auto at = [&](int x, int y) {
        return image.pixel(x, y) & 0xFFFFFF;
    };
    constexpr unsigned black = 0x000000, white = 0xFFFFFF, blue = 0x0000FF;
    // The frame.
    EXPECT_EQ(at(0, 0), black);
    EXPECT_EQ(at(c.width - 1, c.height / 2), black);
    EXPECT_EQ(at(c.width / 2, c.height - 1), black);
    EXPECT_EQ(at(1, 1), white);
    // The rectangle's edges, exactly.
    EXPECT_EQ(at(c.left, c.top), blue);
    EXPECT_EQ(at(c.right - 1, c.bottom - 1), blue);
    EXPECT_EQ(at(c.left - 1, c.top), white);
    EXPECT_EQ(at(c.left, c.top - 1), white);
    EXPECT_EQ(at(c.right, c.bottom - 1), white);
    EXPECT_EQ(at(c.right - 1, c.bottom), white);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnaptoolRender,
                         testing::Values(RenderCase{96, 100, 192, 96, 48, 24, 144, 72},
                                         RenderCase{300, 100, 600, 300, 150, 75, 450, 225},
                                         // 37.5 and 112.5 pixels round to the even neighbours
                                         RenderCase{300, 50, 300, 150, 75, 38, 225, 112},
                                         RenderCase{96, 200, 384, 192, 96, 48, 288, 144}));

TEST_F(SnaptoolReplay, RendersTheBuiltInPrintout) {
    const std::string png = (dir.path() / "builtin.png").string();
    const ProgramResult result = snaptool({"render", "--builtin", "--zoom", "50", "-o", png});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(408, 528));
    const ProgramResult text = snaptool({"text", "--builtin"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.starts_with("page 1\n")) << text.out;
}

} // namespace
