// snaptool render's page images are lossless: the built-in printout and a dense report page,
// rendered here as the command renders them and saved with the toolkit's PNG writer, decode to
// exactly the pixels of the command's own files.
#include "devices/RPRenderDevice.h"
#include "platform/core/Stream.h"
#include "platform/gdi/RasterSurface.h"
#include "previewer/DefaultPrintout.h"
#include "snapshot/PagePlayer.h"
#include "snapshot/RPFiler.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace gdi = platform::gdi;

/// A page as dense as a busy report: rows of texts in several faces, styles and colours over
/// ruled and shaded lines.
std::vector<std::uint8_t> densePage() {
    preview::TRPRenderDevice device;
    platform::TMemoryStream out;
    // Declared last, the filer is destroyed first, while the device and stream it was given still
    // exist.
    snapshot::TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    filer.BeginDoc();
    const char* faces[] = {"Arial", "Times New Roman", "Courier New"};
    for (int row = 0; row < 60; ++row) {
        // The rows run from 0.5 to 0.5 + 59 * 0.16 = 9.94, which leaves the shaded box at 10.2
        // clear of them.
        const double y = 0.5 + row * 0.16;
        // Face, size, bold, italic and colour repeat at different intervals (3, 5, 4, 7 and 6
        // rows), so that many combinations occur on one page.
        filer.SetFontName(faces[row % 3]);
        filer.SetFontSize(6 + row % 5);
        filer.SetFontBold(row % 4 == 0);
        filer.SetFontItalic(row % 7 == 0);
        filer.SetFontColor(row % 6 == 0 ? 0x0000C0 : 0);
        filer.SetLineY(y + 0.12);
        for (int column = 0; column < 8; ++column) {
            // Row 2, column 3 reads "R2 C3 $107.00" (2 * 37 + 3 * 11) and starts at 3.3.
            filer.TextFromLeft("R" + std::to_string(row) + " C" + std::to_string(column) + " $" +
                                   std::to_string(row * 37 + column * 11) + ".00",
                               0.3 + column * 1.0);
        }
        filer.SetPenColor(row % 2 == 0 ? 0 : 0x808080);
        filer.MoveTo(0.3, y);
        filer.LineTo(8.2, y);
    }
    filer.SetBrushColor(0xE0F0FF);
    filer.FillRect({{0.3, 10.2}, {8.2, 10.6}});
    filer.EndDoc();
    return out.bytes();
}

/// The page drawn as snaptool render draws it: white paper in a one-pixel black frame.
QImage rendered(platform::TMemoryStream& snapshot, int dpi) {
    preview::TRPRenderDevice device;
    snapshot::TPagePlayer player(snapshot::rdPreview);
    player.SetDevice(&device);
    player.SetStreamMode(snapshot::smUser);
    player.AttachStream(&snapshot);
    // A failure here is recorded without leaving the function, since ASSERT macros cannot be used
    // where a value is returned.
    EXPECT_NO_THROW(player.BeginRun());
    player.SetResolution(dpi, dpi);
    // The page must be current before its size is asked for below.
    player.GotoPage(1);
    // A page 8.5 by 11 inches at 96 dpi gives 816 by 1056 pixels. The size has to match the
    // command's own rounding, or the images cannot be compared.
    const int width = static_cast<int>(std::nearbyint(dpi * player.PagePosition().pageWidth));
    const int height = static_cast<int>(std::nearbyint(dpi * player.PagePosition().pageHeight));
    gdi::RasterSurface bitmap(width, height, dpi, dpi);
    // One rectangle call draws both parts: the pen gives the black frame, the brush the white
    // paper. It comes before the page is played, as it would otherwise cover the drawing.
    bitmap.setPen({gdi::psSolid, gdi::pmCopy, 1, gdi::clBlack});
    bitmap.setBrush({gdi::bsSolid, gdi::clWhite, nullptr});
    bitmap.rectangle({0, 0, width, height});
    device.BindCanvas(&bitmap);
    player.PlayPage(1);
    player.EndRun();
    // The surface is destroyed before the device, so the device must not keep a pointer to it.
    device.BindCanvas(nullptr);
    // A deep copy, because the surface ends with this function.
    return bitmap.image().copy();
}

struct PageCase {
    const char* name;
    // A function rather than the bytes, so that the snapshot is built in the test's body, after
    // the fixture is set up, and not while the parameters are gathered.
    std::vector<std::uint8_t> (*snapshot)();
    int dpi;
};

std::vector<std::uint8_t> builtinPrintout() {
    return previewer::BuildDefaultPrintout()->bytes();
}

class SnaptoolPageImage : public testing_support::GuiTest,
                          public testing::WithParamInterface<PageCase> {};

// One set of snapshot bytes takes two routes: through the command into its PNG file, and through
// rendered() into one saved by Qt. Both files are then read back and compared pixel by pixel.
TEST_P(SnaptoolPageImage, DecodesToThePixelsTheToolkitWriterKeeps) {
    const PageCase& c = GetParam();
    testing_support::TempDir dir;
    const std::vector<std::uint8_t> bytes = c.snapshot();
    const auto file = dir.write("page.vfp", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    const std::string ours = (dir.path() / "ours.png").string();
    const auto result = testing_support::runProgram(
        SNAPTOOL_PATH, {"render", file.string(), "--dpi", std::to_string(c.dpi), "-o", ours});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    platform::TMemoryStream stream(bytes);
    const std::string theirs = (dir.path() / "toolkit.png").string();
    ASSERT_TRUE(rendered(stream, c.dpi).save(QString::fromStdString(theirs), "PNG"));

    // Both images get the same pixel format, so a different PNG colour type does not count as a
    // difference.
    const QImage a = QImage(QString::fromStdString(ours)).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromStdString(theirs)).convertToFormat(QImage::Format_RGB32);
    // A file that cannot be read gives a null image. Equal sizes are needed before the loop, which
    // uses the first image's bounds for both.
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // The comparison adds 0 or 1, so a mismatch is reported as one count instead of a
            // failure for each pixel.
            differing += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    // The page is not blank: the comparison saw drawing.
    EXPECT_NE(a.pixel(a.width() / 3, a.height() / 3) | a.pixel(a.width() / 2, a.height() / 5), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pages, SnaptoolPageImage,
                         testing::Values(PageCase{"builtin96", builtinPrintout, 96},
                                         PageCase{"builtin150", builtinPrintout, 150},
                                         PageCase{"dense96", densePage, 96},
                                         PageCase{"dense200", densePage, 200}),
                         [](const testing::TestParamInfo<PageCase>& param) {
                             // GoogleTest makes this part of the test's name, so case names must
                             // be unique and hold only letters, digits and underscores.
                             return std::string(param.param.name);
                         });

} // namespace
