// One QApplication for the tray tests, made on first use and kept to the end of the program.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

namespace tray_tests {

inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "tray-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

/// A fixture base that has the application made before any member of the test needs it.
class QtTest : public ::testing::Test {
protected:
    QtTest() { qtApp(); }
};

} // namespace tray_tests
