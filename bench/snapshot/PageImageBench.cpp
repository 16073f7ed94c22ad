// Encoding a rendered page as PNG: the dense page replayed once at 96 and 300 pixels per inch,
// then written with the page-image writer and, for comparison, with the toolkit's own writer;
// and a near-blank page (one line of text), whose PNG is part of every short run's start.
#include "bench/snapshot/DensePage.h"
#include "bench/support/GuiApplication.h"
#include "devices/RPRenderDevice.h"
#include "platform/core/Stream.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/PngWriter.h"
#include "snapshot/PagePlayer.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Replays the snapshot once onto a white image of 8.5 by 11 inches, 816 by 1056 pixels at 96 per
// inch. The inner block ends the player, then the device, then the surface, each before the object
// it was given, and all of them before the image is returned.
QImage renderedDensePage(int dpi) {
    bench::needGuiApplication();
    platform::TMemoryStream stream(bench::densePage());
    QImage page(static_cast<int>(std::nearbyint(8.5 * dpi)),
                static_cast<int>(std::nearbyint(11.0 * dpi)), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        platform::gdi::RasterSurface bitmap(page, dpi, dpi);
        preview::TRPRenderDevice device;
        device.BindCanvas(&bitmap);
        snapshot::TPagePlayer player(snapshot::rdPreview);
        player.SetDevice(&device);
        player.SetStreamMode(snapshot::smUser);
        player.AttachStream(&stream);
        player.BeginRun();
        player.SetResolution(dpi, dpi);
        player.PlayPage(1);
        player.EndRun();
    }
    return page;
}

// The page is rendered before the loop, so the time covers the encoding alone. Handing the size to
// DoNotOptimize keeps the compiler from dropping a result nothing else needs.
void encodePagePng(benchmark::State& state) {
    const QImage page = renderedDensePage(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = platform::encodePng(page).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void encodeNearBlankPagePng(benchmark::State& state) {
    bench::needGuiApplication();
    const int dpi = static_cast<int>(state.range(0));
    QImage page(static_cast<int>(std::nearbyint(8.5 * dpi)),
                static_cast<int>(std::nearbyint(11.0 * dpi)), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        platform::gdi::RasterSurface bitmap(page, dpi, dpi);
        platform::gdi::LogFont font;
        font.faceName = "Arial";
        // A sixth of an inch, which is 12 points: at 96 pixels per inch the integer division gives
        // -96 / 6 = -16.
        font.height = -dpi / 6;
        bitmap.selectFont(bitmap.createFont(font));
        bitmap.textOut({dpi, dpi}, "Claim 0042-17: near-blank page");
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = platform::encodePng(page).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void encodePageWithToolkit(benchmark::State& state) {
    const QImage page = renderedDensePage(static_cast<int>(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        // A fresh buffer for each iteration makes every PNG start at zero bytes, so its size
        // afterwards is that of one image. Opening and growing the buffer count towards the time.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "PNG");
        bytes = buffer.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Each Arg reaches its function as state.range(0), the pixels per inch; 300 gives almost ten times
// the pixels of 96.
BENCHMARK(encodePagePng)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeNearBlankPagePng)->Arg(96)->Unit(benchmark::kMillisecond);
BENCHMARK(encodePageWithToolkit)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
