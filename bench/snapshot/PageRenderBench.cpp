// Rendering a dense page as the screen preview does: about 3,000 text records (with bold
// headers every few rows) and 300 lines, replayed onto a page bitmap at 96 and 300 pixels per
// inch. The bitmap is made once; each iteration clears it and replays the page.
#include "bench/snapshot/DensePage.h"
#include "bench/support/GuiApplication.h"
#include "devices/RPRenderDevice.h"
#include "platform/core/Stream.h"
#include "platform/gdi/RasterSurface.h"
#include "snapshot/PagePlayer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

void renderDensePage(benchmark::State& state) {
    bench::needGuiApplication();

    const int dpi = static_cast<int>(state.range(0));
    platform::TMemoryStream stream(bench::densePage());
    const int width = static_cast<int>(std::nearbyint(8.5 * dpi));
    const int height = static_cast<int>(std::nearbyint(11.0 * dpi));
    platform::gdi::RasterSurface bitmap(width, height, dpi, dpi);
    preview::TRPRenderDevice device;
    device.BindCanvas(&bitmap);
    snapshot::TPagePlayer player(snapshot::rdPreview);
    player.SetDevice(&device);
    player.SetStreamMode(snapshot::smUser);
    player.AttachStream(&stream);
    for (auto _ : state) {
        bitmap.setBrush({platform::gdi::bsSolid, platform::gdi::clWhite, nullptr});
        bitmap.fillRect({0, 0, width, height});
        player.BeginRun();
        player.SetResolution(dpi, dpi);
        player.PlayPage(1);
        player.EndRun();
    }
    state.counters["records"] = 3000 + 300;
}

BENCHMARK(renderDensePage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
