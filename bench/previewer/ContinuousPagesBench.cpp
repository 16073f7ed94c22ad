// What continuous pages cost against one page at a time, on the 2,000- and 10,000-page text
// reports:
// opening the document in the window until its first screen is drawn, and the memory held
// after opening and reading on through 50 pages.
//
// The peak counter is the process's own high-water mark, so each mode is measured in a run of
// its own:
//   bench_continuous_pages --benchmark_filter=SinglePage/10000
//   bench_continuous_pages --benchmark_filter=ContinuousPages/10000
#include "bench/snapshot/BenchSnapshots.h"
#include "bench/support/GuiApplication.h"
#include "previewer/ContinuousView.h"
#include "previewer/Mtprev.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kPagesRead = 50;

QApplication& application() {
    return bench::needApplication<QApplication>();
}

/// A folder of this run's own: runs side by side must not rewrite each other's document while
/// it is read, and the window's settings are not the user's.
const QTemporaryDir& runFolder() {
    static const QTemporaryDir folder;
    return folder;
}

/// The bench snapshot of `pages` (2,000 or 10,000) text pages, written into the run's folder.
QString documentPath(int pages) {
    application(); // the writer measures text with real fonts
    const QString file = runFolder().filePath(QStringLiteral("continuous-pages-%1.VFP").arg(pages));
    {
        const std::vector<std::uint8_t> bytes =
            bench::benchSnapshot(pages == 2000 ? "text-pages" : "text-pages-10000");
        std::ofstream out(file.toStdString(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    return file;
}

/// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1)) / 1024;
        }
    }
    return 0;
}

std::unique_ptr<previewer::TForm_MTPrev> shownWindow() {
    application();
    // Each open adds to the recent files; the user's options (reopen at the last page) stay out.
    qputenv("XDG_CONFIG_HOME", runFolder().filePath(QStringLiteral("config")).toLocal8Bit());
    auto form = std::make_unique<previewer::TForm_MTPrev>(QStringList());
    form->resize(1200, 900);
    form->show();
    while (!form->FormShown()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::processEvents();
    return form;
}

void openDocument(benchmark::State& state, bool continuous) {
    const QString path = documentPath(static_cast<int>(state.range(0)));
    std::unique_ptr<previewer::TForm_MTPrev> form = shownWindow();
    form->setContinuousPages(continuous);
    // The high-water mark from here on: writing the snapshot costs more than any view.
    std::ofstream("/proc/self/clear_refs") << "5";
    for (auto _ : state) {
        // Until the first screen is drawn; the page below it is drawn in the idle time after.
        form->OpenDocument(path);
        form->PageView().viewport()->repaint();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["open_rss_MiB"] = statusMiB("VmRSS");

    // Reading on: the next pages one after the other, or the view scrolled down through them.
    for (int page = 0; page < kPagesRead; ++page) {
        if (continuous) {
            QScrollBar& bar = *form->ContinuousView->verticalScrollBar();
            bar.setValue(bar.value() + form->ContinuousView->column().pitch());
            form->ContinuousView->prepareVisiblePages();
        } else {
            form->FilePreview1.ShowNextPage();
        }
        QCoreApplication::processEvents();
    }
    state.counters["read_rss_MiB"] = statusMiB("VmRSS");
    state.counters["peak_MiB"] = statusMiB("VmHWM");
    state.counters["page"] = form->FilePreview1.PagePosition().pageNumber;
    if (continuous) {
        state.counters["kept_pages"] = double(form->ContinuousView->keptPages().size());
        state.counters["pages_played"] = form->ContinuousView->pagesPlayed();
    }
    form->close();
}

void SinglePage(benchmark::State& state) {
    openDocument(state, false);
}

void ContinuousPages(benchmark::State& state) {
    openDocument(state, true);
}

} // namespace

BENCHMARK(SinglePage)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(ContinuousPages)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(40);
