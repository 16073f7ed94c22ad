// The one QGuiApplication a benchmark program needs before it lays out text or paints, made on
// first use (the benchmark library owns main) and kept to the end of the program.
#pragma once

#include <QGuiApplication>

namespace bench {

/// Makes the program's QGuiApplication, on the offscreen platform, the first time it is called.
inline void needGuiApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

} // namespace bench
