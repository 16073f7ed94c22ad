// Writing a table-like report: text rows, cell borders (buffered and merged lines) and font
// changes, as the built-in printout and the tests make them.
#include "platform/core/Stream.h"
#include "snapshot/RPFiler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void writeTablePages(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    platform::TMemoryStream out;
    for (auto _ : state) {
        snapshot::TReportFiler filer;
        filer.SetStream(&out);
        filer.BeginDoc();
        for (int page = 0; page < pages; ++page) {
            // Drawing starts straight after BeginDoc, so NewPage is called only between pages:
            // never for one page, 49 times for 50.
            if (page > 0) {
                filer.NewPage();
            }
            // Forty rows of 0.2 inch fill the page from y 1 to y 9.
            for (int row = 0; row < 40; ++row) {
                const double y = 1 + row * 0.2;
                filer.SetFontBold(row == 0);
                filer.SetLineY(y + 0.15);
                for (int column = 0; column < 5; ++column) {
                    const double x = 0.5 + column * 1.5;
                    filer.TextFromLeft("Cell " + std::to_string(row * 5 + column), x + 0.05);
                    // A cell draws its top and left edges only. The top edge of column 0 ends at x
                    // 2.0, where that of column 1 begins, so neighbouring pieces meet and can be
                    // joined into longer lines.
                    filer.MoveTo(x, y);
                    filer.LineTo(x + 1.5, y);
                    filer.MoveTo(x, y);
                    filer.LineTo(x, y + 0.2);
                }
            }
        }
        filer.EndDoc();
        benchmark::DoNotOptimize(out.bytes().data());
    }
    // Pages are the items, so the rates for 1 and 50 pages compare directly.
    state.SetItemsProcessed(state.iterations() * pages);
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(writeTablePages)->Arg(1)->Arg(50);

} // namespace
