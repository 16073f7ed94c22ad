// Writes one of the benchmark snapshots to a file, for timing whole programs on it.
#include "bench/snapshot/BenchSnapshots.h"

#include <QGuiApplication>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_bench_snapshot dense|blank|text-pages|text-pages-10000|"
                             "light-pages|long-header|picture|every-record|claim-page|claim-pages "
                             "OUT.VFP\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv); // the writer measures text with real fonts
    const auto bytes = bench::benchSnapshot(argv[1]);
    if (bytes.empty()) {
        std::fprintf(stderr, "make_bench_snapshot: unknown snapshot '%s'\n", argv[1]);
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
