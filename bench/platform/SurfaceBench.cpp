// A report page's worth of drawing: 3,000 short text runs and 300 lines on a US Letter raster
// surface at screen and printer resolution, against plain QPainter doing the same work.
#include "platform/gdi/RasterSurface.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace platform::gdi;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_platform_gdi";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

const std::vector<std::string>& words() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> w;
        for (int i = 0; i < 3000; ++i) {
            w.push_back("Claim " + std::to_string(10000 + i * 7));
        }
        return w;
    }();
    return list;
}

// Text rows of 10 runs, 300 rows; lines every other row.
void drawPage(Surface& s, int dpi) {
    LogFont lf;
    lf.faceName = "Arial";
    lf.height = -int(std::lround(10.0 * dpi / 72));
    s.selectFont(s.createFont(lf));
    s.setBkMode(BkMode::Transparent);
    s.setTextAlign({HorizontalAlign::Left, VerticalAlign::Baseline, false});
    const int rowHeight = int(s.size().cy / 310);
    const int column = s.size().cx / 10;
    for (std::size_t i = 0; i < words().size(); ++i) {
        s.textOut({int(i % 10) * column, int(i / 10 + 1) * rowHeight}, words()[i]);
    }
    s.setPen({psSolid, pmCopy, std::max(1, dpi / 96), clBlack});
    for (int i = 0; i < 300; ++i) {
        s.moveTo({0, i * rowHeight + 2});
        s.lineTo({s.size().cx, i * rowHeight + 2});
    }
}

void drawPageWithQPainter(QImage& image, int dpi) {
    QPainter p(&image);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(int(std::lround(10.0 * dpi / 72)));
    p.setFont(font);
    const int rowHeight = image.height() / 310;
    const int column = image.width() / 10;
    for (std::size_t i = 0; i < words().size(); ++i) {
        p.drawText(QPoint(int(i % 10) * column, int(i / 10 + 1) * rowHeight),
                   QString::fromStdString(words()[i]));
    }
    p.setPen(QPen(Qt::black, std::max(1, dpi / 96)));
    for (int i = 0; i < 300; ++i) {
        p.drawLine(0, i * rowHeight + 2, image.width(), i * rowHeight + 2);
    }
}

void BM_SurfacePage(benchmark::State& state) {
    ensureApplication();
    const int dpi = int(state.range(0));
    QImage image(int(8.5 * dpi), 11 * dpi, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        RasterSurface s(image, dpi, dpi);
        drawPage(s, dpi);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_QPainterPage(benchmark::State& state) {
    ensureApplication();
    const int dpi = int(state.range(0));
    QImage image(int(8.5 * dpi), 11 * dpi, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        drawPageWithQPainter(image, dpi);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Image operations whose destination is a hundred times the page's width each way, as a damaged
// picture may ask for, on a US Letter page at 300 dpi: each costs what the page shows, not what
// the destination holds (an image of it would take 3.4 TB).
void BM_EnormousDestination(benchmark::State& state) {
    ensureApplication();
    const int dpi = 300;
    QImage image(int(8.5 * dpi), 11 * dpi, QImage::Format_RGB32);
    Image32 source(64, 64, 0xFF336699u);
    for (int i = 0; i < 64; ++i) {
        source.setPixel(i, i, 0xFF00FF00u);
    }
    const int w = image.width(), h = image.height();
    const Rect dest{-50 * w, -50 * h, 50 * w, 50 * h};
    const int operation = int(state.range(0));
    for (auto _ : state) {
        image.fill(Qt::white);
        RasterSurface s(image, dpi, dpi);
        s.setBrush({bsSolid, rgb(200, 0, 0), nullptr});
        if (operation == 0) {
            s.brushCopy(dest, source, {0, 0, 64, 64}, rgb(0, 255, 0));
        } else if (operation == 1) {
            s.stretchBlt(dest, source, {0, 0, 64, 64}, SRCAND);
        } else {
            s.patBlt(dest, PATINVERT);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(operation == 0 ? "brush copy" : operation == 1 ? "stretch AND" : "pattern XOR");
}

BENCHMARK(BM_SurfacePage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnormousDestination)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
