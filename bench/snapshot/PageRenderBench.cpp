// Rendering a dense page as the screen preview does: about 3,000 text records (with bold
// headers every few rows) and 300 lines, replayed onto a page bitmap at 96 and 300 pixels per
// inch. The bitmap is made once; each iteration clears it and replays the page.
#include "platform/core/Stream.h"
#include "platform/gdi/RasterSurface.h"
#include "preview/RPRenderDevice.h"
#include "snapshot/PagePlayer.h"
#include "snapshot/RPFiler.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

std::vector<std::uint8_t> densePage() {
    preview::TRPRenderDevice device;
    platform::TMemoryStream out;
    snapshot::TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    filer.SetLineBuffering(false);
    filer.BeginDoc();
    filer.SetFontSize(7);
    for (int row = 0; row < 150; ++row) {
        const double y = 0.5 + row * 0.066;
        filer.SetFontBold(row % 10 == 0);
        filer.SetLineY(y + 0.055);
        for (int column = 0; column < 20; ++column) {
            filer.TextFromLeft("C" + std::to_string(row * 20 + column), 0.3 + column * 0.4);
        }
        if (row % 2 == 0) {
            filer.MoveTo(0.3, y);
            filer.LineTo(8.2, y);
        }
    }
    for (int column = 0; column <= 225; ++column) {
        const double x = 0.3 + column * 0.035;
        filer.MoveTo(x, 0.5);
        filer.LineTo(x, 0.52);
    }
    filer.EndDoc();
    return out.bytes();
}

void renderDensePage(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const int dpi = static_cast<int>(state.range(0));
    platform::TMemoryStream stream(densePage());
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
