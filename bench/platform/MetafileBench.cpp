// Playback of a text-heavy enhanced metafile (a report page of 5000 short text records in two
// alternating fonts) onto raster surfaces at screen and printer resolution, and, as the peer,
// the same text drawn straight onto the surface without a metafile in between.
#include "bench/support/GuiApplication.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/Metafile.h"
#include "tests/platform/pictures/PictureBuilders.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kRecords = 5000;
constexpr int kPageWidth = 816, kPageHeight = 1056; // 8.5 × 11 inches at 96 dpi

// Only ASCII is produced, so widening each char to a UTF-16 unit is exact. Each text has 11
// characters, from "Claim 10000" to "Claim 14999".
std::u16string cellText(int i) {
    const std::string s = "Claim " + std::to_string(10000 + i);
    return std::u16string(s.begin(), s.end());
}

// Eight columns by 100 rows, then back to the top, so records from 800 on draw over earlier ones:
// 9 and 809 both land at (118, 30). The largest origin, (706, 1010), is still on the page.
platform::gdi::Point cellAt(int i) {
    return {20 + (i % 8) * 98, 20 + (i / 8) % 100 * 10};
}

const std::vector<std::uint8_t>& textHeavyEmf() {
    static const std::vector<std::uint8_t> bytes = [] {
        pictures_test::EmfBuilder e(kPageWidth, kPageHeight);
        e.font(1, -9, u"Liberation Sans").font(2, -9, u"Liberation Sans", 700);
        e.record(18, {1});
        for (int i = 0; i < kRecords; ++i) {
            // Selecting before each text makes the font change on every record, as BM_DirectText96
            // does.
            e.select(i % 2 == 0 ? 1 : 2);
            const platform::gdi::Point at = cellAt(i);
            e.textW(at.x, at.y, cellText(i));
        }
        return e.finish();
    }();
    return bytes;
}

// Loading the metafile and creating the surface happen before the loop, so only playback is timed.
// The surface isn't cleared between passes.
void playAt(benchmark::State& state, int dpi) {
    bench::needGuiApplication();
    platform::TMetafile metafile;
    metafile.loadFromBytes(textHeavyEmf());
    // Multiplying first keeps the integer division exact: at 300 dpi the page is 2550 × 3300,
    // while 300 / 96 alone would cut the scale to 3.
    const int w = kPageWidth * dpi / 96, h = kPageHeight * dpi / 96;
    platform::gdi::RasterSurface surface(w, h, dpi, dpi);
    for (auto _ : state) {
        metafile.stretchDraw(surface, {0, 0, w, h});
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PlayTextEmf96(benchmark::State& state) {
    playAt(state, 96);
}
void BM_PlayTextEmf300(benchmark::State& state) {
    playAt(state, 300);
}

// Fonts, cells and texts must match those of textHeavyEmf, or the two times stop being comparable.
void BM_DirectText96(benchmark::State& state) {
    bench::needGuiApplication();
    platform::gdi::RasterSurface surface(kPageWidth, kPageHeight);
    platform::gdi::LogFont regular;
    regular.height = -9;
    regular.faceName = "Liberation Sans";
    platform::gdi::LogFont bold = regular;
    bold.weight = 700;
    const platform::gdi::FontPtr fonts[] = {surface.createFont(regular), surface.createFont(bold)};
    surface.setBkMode(platform::gdi::BkMode::Transparent);
    // Converted ahead of the loop to keep string building out of the timing; narrowing loses
    // nothing, since the texts are ASCII.
    std::vector<std::string> texts;
    for (int i = 0; i < kRecords; ++i) {
        const std::u16string t = cellText(i);
        texts.emplace_back(t.begin(), t.end());
    }
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            surface.selectFont(fonts[i % 2]);
            surface.extTextOut(cellAt(i), texts[static_cast<std::size_t>(i)]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_PlayTextEmf96)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayTextEmf300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectText96)->Unit(benchmark::kMillisecond);

} // namespace
