// Pattern brushes: each fill is tiled with the bitmap the brush holds at that moment, however
// the brush got there, checked by the pixels a page replayed onto a bitmap shows.
#include "platform/core/Stream.h"
#include "platform/gdi/RasterSurface.h"
#include "snapshot/PagePlayer.h"
#include "snapshot/RPBase.h"
#include "tests/snapshot/MeasuringDevice.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/FailureText.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/SnapshotBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace snapshot;
using testing_support::SnapshotBytes;
using testing_support::SnapshotFileBuilder;

constexpr int kDpi = 10;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;

/// The measuring device drawing on a bitmap of the page at 10 pixels an inch.
class BitmapDevice final : public testing_support::MeasuringDevice {
public:
    BitmapDevice()
        : MeasuringDevice(kDpi)
        , surface_(85, 110, kDpi, kDpi) {}
    platform::gdi::Surface* Canvas() override { return &surface_; }
    /// 0xRRGGBB at pixel (x, y).
    std::uint32_t pixel(int x, int y) const { return surface_.image().pixel(x, y) & 0xFFFFFF; }

private:
    platform::gdi::RasterSurface surface_;
};

/// The graphic block of a plain 8 × 8 bitmap of one colour (a block of its own, no reference).
void bitmapBlock(SnapshotBytes& out, std::uint32_t rgb) {
    const std::vector<std::uint8_t> bmp = testing_support::bmpFileBytes(8, 8, rgb);
    out.u8(gkBitmap).i32(static_cast<std::int32_t>(bmp.size()));
    out.bytes.insert(out.bytes.end(), bmp.begin(), bmp.end());
}

void patternRecord(SnapshotBytes& out, std::uint32_t rgb) {
    out.u8(opBrushBitmap).u8(1);
    bitmapBlock(out, rgb);
}

/// Fills the square of one inch whose left edge is `left` inches in, an inch from the top.
void fillSquare(SnapshotBytes& out, float left) {
    out.u8(opFillRect).f32(left).f32(1).f32(left + 1).f32(2);
}

struct BrushChange {
    const char* name;
    /// The records between the first fill (red pattern) and the second one.
    std::function<void(SnapshotBytes&)> records;
    /// What the second square shows.
    std::uint32_t second;
};

TEST(PatternBrushTest, EachFillShowsThePatternTheBrushHoldsThen) {
    testing_support::ensureGuiApplication();
    const BrushChange cases[] = {
        {"colour record, then a new pattern",
         [](SnapshotBytes& out) {
             out.u8(opBrushColor).i32(kGreen);
             patternRecord(out, kBlue);
         },
         kBlue},
        {"whole brush without bitmap, then a new pattern",
         [](SnapshotBytes& out) {
             out.u8(opBrushAll).i32(kGreen).u8(bsSolid).u8(0);
             patternRecord(out, kBlue);
         },
         kBlue},
        {"whole brush with a new bitmap",
         [](SnapshotBytes& out) {
             out.u8(opBrushAll).i32(kGreen).u8(bsSolid).u8(1);
             bitmapBlock(out, kBlue);
         },
         kBlue},
        {"a new pattern straight away", [](SnapshotBytes& out) { patternRecord(out, kBlue); },
         kBlue},
        {"colour record alone", [](SnapshotBytes& out) { out.u8(opBrushColor).i32(kGreen); },
         kGreen},
    };
    for (const BrushChange& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotFileBuilder file;
        file.page();
        patternRecord(file.out, kRed);
        fillSquare(file.out, 1);
        c.records(file.out);
        fillSquare(file.out, 3);
        file.endPage();

        platform::TMemoryStream stream(file.finish());
        BitmapDevice device;
        TPagePlayer player;
        player.SetDevice(&device);
        player.SetStreamMode(smUser);
        player.AttachStream(&stream);
        ASSERT_NO_THROW(player.BeginRun());
        EXPECT_EQ(testing_support::failureOf([&] { player.PlayPage(1); }), "no failure");
        player.EndRun();

        EXPECT_EQ(device.pixel(15, 15), kRed) << "first square";
        EXPECT_EQ(device.pixel(35, 15), c.second) << "second square";
    }
}

// The canvas keeps the converted pattern by the picture's identity. Playback releases a
// pattern before it reads the next one, so an allocator that hands the released block's memory
// to the new one must not make the two look the same.
TEST(PatternBrushTest, AReleasedPictureLeavesItsIdentityToNoOther) {
    const std::vector<std::uint8_t> bytes = testing_support::bmpFileBytes(8, 8, kRed);
    auto first = std::make_unique<TGraphicRef>(gkBitmap, bytes);
    const auto released = first->identity();
    const TGraphicRef copy = *first;
    EXPECT_EQ(copy.identity(), released) << "copies share the picture";
    first.reset();
    EXPECT_EQ(copy.identity(), released) << "a copy keeps the picture alive";
    const auto kept = copy.identity();
    for (int i = 0; i < 4; ++i) {
        auto next = std::make_unique<TGraphicRef>(gkBitmap, bytes);
        EXPECT_NE(next->identity(), kept);
        const auto identity = next->identity();
        next.reset();
        const TGraphicRef after(gkBitmap, bytes);
        EXPECT_NE(after.identity(), identity) << "round " << i;
    }
}

} // namespace
