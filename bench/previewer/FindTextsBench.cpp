// What a search costs: reading the texts of a 2,000-page document the first time (each page
// replayed as the preview draws it), looking through them again once they are kept, finding
// where a match of the dense page (about 3,000 texts) is drawn to mark it, and filling the list
// of hits of a word on every line.
#include "bench/snapshot/DensePage.h"
#include "bench/support/GuiApplication.h"
#include "devices/RPRenderDevice.h"
#include "previewer/DocumentSource.h"
#include "previewer/FindHitList.h"
#include "previewer/PageTexts.h"
#include "previewer/TextBoxes.h"
#include "snapshot/RPFiler.h"

#include <QApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kPages = 2000;

/// 2,000 pages of five texts each, as a report writer makes them.
const std::vector<std::uint8_t>& longDocument() {
    static const std::vector<std::uint8_t> bytes = [] {
        preview::TRPRenderDevice device;
        platform::TMemoryStream out;
        snapshot::TReportFiler filer;
        filer.SetDevice(&device);
        filer.SetStream(&out);
        filer.BeginDoc();
        for (int page = 1; page <= kPages; ++page) {
            if (page > 1) {
                filer.NewPage();
            }
            for (int line = 0; line < 5; ++line) {
                filer.SetLineY(1 + line);
                filer.TextFromLeft("Claim " + std::to_string(page * 10 + line) + " adjuster notes",
                                   1);
            }
        }
        filer.EndDoc();
        return out.bytes();
    }();
    return bytes;
}

void readTextsFirstTime(benchmark::State& state) {
    bench::needGuiApplication();
    const previewer::TDocumentSource source = previewer::TDocumentSource::Memory(longDocument());
    for (auto _ : state) {
        previewer::TPageTexts texts(source);
        for (int page = 1; page <= kPages; ++page) {
            benchmark::DoNotOptimize(texts.texts(page).size());
        }
    }
    state.counters["pages"] = kPages;
}

void searchKeptTexts(benchmark::State& state) {
    bench::needGuiApplication();
    previewer::TPageTexts texts(previewer::TDocumentSource::Memory(longDocument()));
    for (int page = 1; page <= kPages; ++page) {
        texts.texts(page);
    }
    const QString query = QStringLiteral("not in it");
    for (auto _ : state) {
        int hits = 0;
        for (int page = 1; page <= kPages; ++page) {
            for (const QString& text : texts.texts(page)) {
                hits += text.contains(query, Qt::CaseInsensitive) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pages"] = kPages;
}

/// Filling the list of hits of a word on every line: Arg hits, each with its line.
void listHits(benchmark::State& state) {
    bench::needApplication<QApplication>();
    const auto count = static_cast<int>(state.range(0));
    std::vector<previewer::TTextMatch> hits;
    hits.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        hits.push_back({1 + i / 50, i % 50, 0, 5});
    }
    const QString line = QStringLiteral("Claim 12345 adjuster notes on the inspection of the roof");
    previewer::TFindHitList list(nullptr);
    for (auto _ : state) {
        list.setHits(hits, [&](const previewer::TTextMatch&) { return line; });
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["hits"] = count;
}

void markOnDensePage(benchmark::State& state) {
    bench::needGuiApplication();
    const previewer::TDocumentSource source =
        previewer::TDocumentSource::Memory(bench::densePage());
    const previewer::TPageGeometry geometry;
    const previewer::TTextMatch match{1, 2500, 0, 3};
    for (auto _ : state) {
        benchmark::DoNotOptimize(previewer::MatchBox(source, geometry, match));
    }
}

BENCHMARK(readTextsFirstTime)->Unit(benchmark::kMillisecond);
BENCHMARK(searchKeptTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(markOnDensePage)->Unit(benchmark::kMillisecond);
BENCHMARK(listHits)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
