// Reading cost of snapshots: the header, and the walk along the page links to the last page of
// a 10,000-page snapshot, from memory and from a file.
#include "snapshot/SnapshotInput.h"
#include "tests/support/SnapshotBytes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kPageCount = 10000;

// Built on the first call and kept for the rest of the program, so the benchmarks share one
// snapshot. Callers fetch it before their timed loop, which keeps the building out of the
// measurements.
const std::vector<std::uint8_t>& tenThousandPages() {
    static const std::vector<std::uint8_t> bytes = [] {
        testing_support::SnapshotFileBuilder file;
        for (int i = 0; i < kPageCount; ++i) {
            // A little drawing on every page, so that pages are as far apart as in real files.
            file.page();
            file.out.u8(24).f32(1.0F).text("A line of report text on the page").f32(0.5F);
            file.endPage();
        }
        return file.finish();
    }();
    return bytes;
}

// Writes the shared snapshot to the temporary folder once per program run, replacing a file of
// that name. The output stream is closed when the lambda returns, so the content is flushed before
// a caller can use the path.
const std::string& tenThousandPagesFile() {
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "valmor-bench-10000.VFP";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const auto& bytes = tenThousandPages();
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }();
    return path;
}

// Each pass starts and ends a run, so the time covers that setup as well as the access to the
// header.
void BM_ReadHeader(benchmark::State& state) {
    platform::TMemoryStream stream(tenThousandPages());
    snapshot::TSnapshotInput input;
    input.SetStreamMode(snapshot::smUser);
    input.AttachStream(&stream);
    for (auto _ : state) {
        input.BeginRun();
        benchmark::DoNotOptimize(input.SnapshotHeader().pageCount);
        input.EndRun();
    }
}
BENCHMARK(BM_ReadHeader);

// Goes to the last page in a new run on every pass, so that no pass begins where the previous one
// stopped.
void BM_GotoLastPageInMemory(benchmark::State& state) {
    platform::TMemoryStream stream(tenThousandPages());
    snapshot::TSnapshotInput input;
    input.SetStreamMode(snapshot::smUser);
    input.AttachStream(&stream);
    for (auto _ : state) {
        input.BeginRun();
        input.GotoPage(kPageCount);
        benchmark::DoNotOptimize(input.PagePosition().current);
        input.EndRun();
    }
    // Counting every page as an item turns the result into a rate per page passed, not per jump.
    state.SetItemsProcessed(state.iterations() * kPageCount);
}
BENCHMARK(BM_GotoLastPageInMemory)->Unit(benchmark::kMicrosecond);

// The same jump as in memory, with the input given a file name instead of a stream; the difference
// between the two results shows what file access costs.
void BM_GotoLastPageFromFile(benchmark::State& state) {
    snapshot::TSnapshotInput input;
    input.SetStreamMode(snapshot::smFile);
    input.SetFileName(tenThousandPagesFile());
    for (auto _ : state) {
        input.BeginRun();
        input.GotoPage(kPageCount);
        benchmark::DoNotOptimize(input.PagePosition().current);
        input.EndRun();
    }
    state.SetItemsProcessed(state.iterations() * kPageCount);
}
BENCHMARK(BM_GotoLastPageFromFile)->Unit(benchmark::kMicrosecond);

} // namespace
