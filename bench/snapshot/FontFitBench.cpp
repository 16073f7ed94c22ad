// Fitting a font to its recorded sample width as a 1200-dpi PDF page does, for a sample that
// runs 10 % wider here than the writer measured it (a fit of many pixels): the search against
// the pixel-by-pixel walk, each measurement a fresh font shaping the sample text as the PDF
// device measures.
#include "bench/support/GuiApplication.h"
#include "platform/gdi/QtFont.h"
#include "snapshot/FontFit.h"
#include "snapshot/RPDefine.h"

#include <QGuiApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr double kDpi = 1200;
const char* const faces[] = {"Arial", "Times New Roman", "Courier New"};

double sampleInches(const std::string& face, int pixels) {
    platform::gdi::LogFont request;
    request.faceName = face;
    request.height = -pixels;
    const platform::gdi::QtFont font(request);
    return font.advance(QString::fromLatin1(snapshot::kFontSampleText.data(),
                                            qsizetype(snapshot::kFontSampleText.size()))) /
           kDpi;
}

void fitFont(benchmark::State& state, bool bisect) {
    bench::needGuiApplication();
    const std::string face = faces[state.range(0)];
    const int start = static_cast<int>(10.0 / 72 * kDpi); // 10 points
    const double recorded = sampleInches(face, start) / 1.1;
    const auto widthAt = [&](int pixels) {
        return sampleInches(face, pixels);
    };
    int measured = 0;
    for (auto _ : state) {
        measured = (bisect ? snapshot::FittedPixelHeight(start, recorded, 2 / kDpi, widthAt)
                           : snapshot::WalkedPixelHeight(start, recorded, widthAt))
                       .value_or(0);
        benchmark::DoNotOptimize(measured);
    }
    state.counters["pixels"] = measured;
    state.SetLabel(face);
}

BENCHMARK_CAPTURE(fitFont, bisected, true)->DenseRange(0, 2);
BENCHMARK_CAPTURE(fitFont, walked, false)->DenseRange(0, 2);

} // namespace
