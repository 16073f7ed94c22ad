// One QGuiApplication for a test program that needs fonts, made on first use and ended after
// the last test (Qt cannot be torn down from exit handlers).
#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

namespace detail {
inline std::unique_ptr<QGuiApplication>& guiApplicationSlot() {
    static std::unique_ptr<QGuiApplication> application;
    return application;
}

class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { guiApplicationSlot().reset(); }
};
} // namespace detail

inline void ensureGuiApplication() {
    if (QGuiApplication::instance() != nullptr) {
        return;
    }
    static int argc = 1;
    static char name[] = "valmor-tests";
    static char* argv[] = {name, nullptr};
    static const bool registered = [] {
        ::testing::AddGlobalTestEnvironment(new detail::GuiApplicationEnvironment);
        return true;
    }();
    (void)registered;
    detail::guiApplicationSlot() = std::make_unique<QGuiApplication>(argc, argv);
}

/// A fixture base that has the application made before any member of the test needs it.
class GuiTest : public ::testing::Test {
protected:
    GuiTest() { ensureGuiApplication(); }
};

} // namespace testing_support
