/*
 * Starts two print servers on demand and keeps them for the rest of the test run. A slot is filled
 * once and handed out again by later calls; a null result stands for a server that cannot be used.
 * A test environment makes the Qt application before the first test and, after the last, drops the
 * servers before the application.
 */
#include "tests/devices/PrinterTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

namespace {

std::unique_ptr<CupsServer> queues;
std::unique_ptr<CupsServer> empty;

class PrinterEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static because QApplication refers to both for as long as it lives.
        static int argc = 1;
        static char name[] = "test_rpprinter";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override {
        queues.reset();
        empty.reset();
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

// Initialised before `main`, so the environment is registered when the tests run; GoogleTest takes
// ownership of it.
[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new PrinterEnvironment);

CupsServer* start(std::unique_ptr<CupsServer>& slot, bool withQueues) {
    if (!CupsServer::Installed()) {
        return nullptr;
    }
    if (!slot) {
        slot = std::make_unique<CupsServer>();
        if (!slot->Running()) {
            ADD_FAILURE() << slot->Error();
            return nullptr;
        }
        if (withQueues) {
            const bool made = slot->AddQueue("Alpha") &&
                              slot->AddQueue("Beta", {.duplex = true, .bins = true}) &&
                              slot->AddQueue("Gamma");
            if (!made) {
                ADD_FAILURE() << slot->Error();
                return nullptr;
            }
        }
    }
    return slot->Running() ? slot.get() : nullptr;
}

} // namespace

CupsServer* QueueServer() {
    return start(queues, true);
}

CupsServer* EmptyServer() {
    return start(empty, false);
}

} // namespace testing_support
