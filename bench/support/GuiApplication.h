// The one application object a benchmark program needs before it lays out text or paints, made
// on first use (the benchmark library owns main) and kept to the end of the program.
#pragma once

#include <QGuiApplication>

namespace bench {

/// Makes the program's `Application` (QGuiApplication, or QApplication for a benchmark of
/// widgets), on the offscreen platform, the first time it is called.
template <class Application = QGuiApplication>
Application& needApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static Application* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new Application(argc, argv);
    }();
    return *app;
}

inline void needGuiApplication() {
    needApplication<QGuiApplication>();
}

} // namespace bench
