/*
 * Exercises the render device and the font manager shared through Instance(). The surface tests
 * check which canvas the device hands out while a recording surface is bound and after it is let
 * go. The width tests compare TextWidth with expectedWidth, which measures the same text through
 * the platform layer and scales the sum itself. The test that counts fonts takes a starting count
 * and compares against that, because the shared manager may already know other fonts.
 */
#include "devices/RPFontManager.h"
#include "devices/RPRenderDevice.h"
#include "platform/gdi/FontMeasure.h"
#include "snapshot/PagePlayer.h"
#include "tests/platform/gdi/RecordingSurface.h"
#include "tests/support/FailureText.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/SnapshotBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

using preview::TRPFontManager;
using preview::TRPRenderDevice;
using preview::TRPTextFont;

class RenderDeviceTest : public testing_support::GuiTest {};

// Leaves the charset as TRPTextFont sets it; the expected keys below show it as 1. In those keys
// pitch 1 gives V and pitch 2 gives F, while 0 leaves the letter to the face found.
TRPTextFont font(std::string name, int height, bool bold = false, bool italic = false,
                 std::uint8_t pitch = 0) {
    TRPTextFont f;
    f.Name = std::move(name);
    f.Height = height;
    f.Bold = bold;
    f.Italic = italic;
    f.Pitch = pitch;
    return f;
}

/// The width the tables must give: whole advances at 600 pixels, scaled to the height.
int expectedWidth(std::string_view text, const TRPTextFont& f) {
    platform::gdi::LogFont request;
    // In GDI a negative height asks for the character height without internal leading, so the
    // advances are measured at an em of 600 pixels.
    request.height = -600;
    request.weight = f.Bold ? 700 : 400;
    request.italic = f.Italic;
    request.faceName = f.Name;
    const std::vector<unsigned char> codes(text.begin(), text.end());
    long long sum = 0;
    for (const int advance : platform::gdi::measureAnsiAdvances(request, codes)) {
        sum += advance;
    }
    // Rounds once, after adding up: two advances of 300 at height 13 give 600 * 13 / 600 = 13,
    // while rounding each 6.5 to the even 6 would give 12.
    return static_cast<int>(std::nearbyint(double(sum) * f.Height / 600));
}

TEST_F(RenderDeviceTest, PrintsFromItsCreationAtSixHundredPixelsPerInch) {
    TRPRenderDevice device;
    EXPECT_TRUE(device.Printing());
    EXPECT_EQ(device.XDPI(), 600);
    EXPECT_EQ(device.YDPI(), 600);
    // 8.5 by 11 inches at 600 pixels per inch: 8.5 * 600 = 5100 and 11 * 600 = 6600.
    EXPECT_EQ(device.PageWidth(), 5100);
    EXPECT_EQ(device.PageHeight(), 6600);
}

TEST_F(RenderDeviceTest, DrawsOnItsOwnBitmapUntilASurfaceIsBound) {
    TRPRenderDevice device;
    platform::gdi::Surface* own = device.Canvas();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(device.Bound());

    testing_support::RecordingSurface bitmap;
    device.BindCanvas(&bitmap);
    EXPECT_EQ(device.Canvas(), &bitmap);
    EXPECT_TRUE(device.Bound());

    // Unbinds while the bitmap is still alive; it was declared after the device and so is
    // destroyed before it.
    device.BindCanvas(nullptr);
    EXPECT_NE(device.Canvas(), &bitmap);
    EXPECT_NE(device.Canvas(), nullptr);
}

TEST_F(RenderDeviceTest, ABindingEndsWithItsScopeAlsoWhenThePageFailsToPlay) {
    testing_support::SnapshotFileBuilder file;
    file.page().endPage();
    file.page().out.u8(0xFF); // no record has this code: playback gives the run up and fails
    file.endPage();
    platform::TMemoryStream stream(file.finish());
    struct Case {
        std::uint16_t page;
        bool fails;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message() << "page " << c.page);
        TRPRenderDevice device;
        snapshot::TPagePlayer player(snapshot::rdPreview);
        player.SetDevice(&device);
        player.SetStreamMode(snapshot::smUser);
        player.AttachStream(&stream);
        std::string failure;
        {
            // Declared outside the try, so it is still alive when Bound() is checked below. The
            // binding inside the try is gone by then, on the normal path as well as by unwinding.
            testing_support::RecordingSurface bitmap;
            try {
                const preview::TCanvasBinding bound(device, bitmap);
                EXPECT_EQ(device.Canvas(), &bitmap);
                player.BeginRun();
                player.PlayPage(c.page);
                player.EndRun();
            } catch (const std::exception& error) {
                failure = error.what();
            }
            EXPECT_FALSE(device.Bound()) << "the device must not keep the surface about to go";
        }
        EXPECT_EQ(!failure.empty(), c.fails) << failure;
        EXPECT_NE(device.Canvas(), nullptr);
        // For page 1 this is a second EndRun, for page 2 it follows a run that broke off. It
        // stands outside the try, so a throw in either case fails the test.
        player.EndRun();
    }
}

TEST_F(RenderDeviceTest, KeysFontsByNameCharsetStyleAndPitch) {
    TRPFontManager& manager = TRPFontManager::Instance();
    EXPECT_EQ(manager.KeyOf(font("Arial", 10)), "Arial|1|V");
    EXPECT_EQ(manager.KeyOf(font("Arial", 10, true, true)), "Arial|1|B|I|V");
    EXPECT_EQ(manager.KeyOf(font("Arial", 10, false, true, 1)), "Arial|1|I|V");
    EXPECT_EQ(manager.KeyOf(font("Courier New", 10, true, false, 2)), "Courier New|1|B|F");
    // Default pitch takes the pitch of the face found.
    EXPECT_EQ(manager.KeyOf(font("Courier New", 10)), "Courier New|1|F");
}

TEST_F(RenderDeviceTest, ScalesTheTableWidthsToTheFontHeight) {
    TRPRenderDevice device;
    for (const TRPTextFont& f :
         {font("Arial", 13), font("Arial", 40, true), font("Times New Roman", 7, false, true)}) {
        SCOPED_TRACE(f.Name + " " + std::to_string(f.Height));
        EXPECT_EQ(device.TextWidth("Total due: 1,234.50", f),
                  expectedWidth("Total due: 1,234.50", f));
    }
    // An empty text sums to 0 and height 0 scales to 0, so both edge cases agree with the formula
    // in expectedWidth.
    EXPECT_EQ(device.TextWidth("", font("Arial", 13)), 0);
    EXPECT_EQ(device.TextWidth("Text", font("Arial", 0)), 0);
}

TEST_F(RenderDeviceTest, GivesEveryCharacterOfAFixedPitchFontTheWidthOfA) {
    TRPRenderDevice device;
    const TRPTextFont courier = font("Courier New", 20, false, false, 2);
    const int a = device.TextWidth("AAAAAAAAAA", courier);
    // Without this check two widths of 0 would pass the comparison below. Both strings have ten
    // characters.
    EXPECT_GT(a, 0);
    EXPECT_EQ(device.TextWidth("il.,;:!|'`", courier), a);
}

TEST_F(RenderDeviceTest, MeasuresEachFontOnceWhateverItsHeight) {
    TRPFontManager& manager = TRPFontManager::Instance();
    TRPRenderDevice device;
    // Makes the regular face known before the count is taken, so the heights in the loop must add
    // nothing.
    device.TextWidth("x", font("DejaVu Serif", 10));
    const std::size_t known = manager.FontCount();
    for (int height : {5, 12, 99, 600}) {
        device.TextWidth("some text", font("DejaVu Serif", height));
    }
    EXPECT_EQ(manager.FontCount(), known);
    // Bold is part of the key, so this adds one font. The exact count needs a face whose bold
    // style has not been used earlier in the process.
    device.TextWidth("some text", font("DejaVu Serif", 10, true));
    EXPECT_EQ(manager.FontCount(), known + 1);
}

TEST_F(RenderDeviceTest, GivesTheSameWidthsToThreadsMeasuringAtOnce) {
    TRPRenderDevice device;
    const TRPTextFont f = font("Liberation Sans", 17, false, true);
    const int expected = expectedWidth("Concurrent", f);
    // Sized before the threads start and not resized afterwards, so each thread writes its own
    // element without a lock.
    std::vector<int> results(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // The index is copied because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] { results[i] = device.TextWidth("Concurrent", f); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const int r : results) {
        EXPECT_EQ(r, expected);
    }
}

} // namespace
