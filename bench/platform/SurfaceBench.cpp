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
        for (int i = 0; i < 3000; ++i)
            w.push_back("Claim " + std::to_string(10000 + i * 7));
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
    for (std::size_t i = 0; i < words().size(); ++i)
        s.textOut({int(i % 10) * column, int(i / 10 + 1) * rowHeight}, words()[i]);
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
    for (std::size_t i = 0; i < words().size(); ++i)
        p.drawText(QPoint(int(i % 10) * column, int(i / 10 + 1) * rowHeight),
                   QString::fromStdString(words()[i]));
    p.setPen(QPen(Qt::black, std::max(1, dpi / 96)));
    for (int i = 0; i < 300; ++i)
        p.drawLine(0, i * rowHeight + 2, image.width(), i * rowHeight + 2);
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

BENCHMARK(BM_SurfacePage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPage)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
