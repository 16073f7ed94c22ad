// Writes the dense benchmark page to a snapshot file, for timing whole programs on it.
#include "bench/snapshot/DensePage.h"

#include <QGuiApplication>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dense_page OUT.VFP\n");
        return 2;
    }
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv); // the writer measures text with real fonts
    const auto bytes = bench::densePage();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
