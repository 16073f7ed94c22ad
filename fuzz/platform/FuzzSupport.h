// What the picture fuzz targets share: a Qt application for fonts and a small raster surface.
#pragma once

#include <QGuiApplication>

#include <cstdlib>

namespace fuzz_support {

inline void ensureGuiApplication() {
    if (QGuiApplication::instance() == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: destroying it during exit races Qt's own teardown.
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }
}

} // namespace fuzz_support
