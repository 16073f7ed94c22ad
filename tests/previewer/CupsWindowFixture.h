// The window test with a private CUPS scheduler for the whole test suite: started before the
// first test (so that the program's printer finds its queues), stopped after the last.
#pragma once

#include "tests/previewer/MainWindowFixture.h"
#include "tests/previewer/MarkedPages.h"
#include "tests/support/CupsServer.h"

#include <functional>
#include <memory>
#include <string>

namespace previewer_tests {

class CupsWindowTest : public MainWindowTest {
protected:
    /// From SetUpTestSuite: starts the scheduler, lets `addQueues` set it up and points the
    /// program's print clients at it. Nothing happens when CUPS is not installed.
    static void startServer(const std::function<bool(testing_support::CupsServer&)>& addQueues) {
        if (!testing_support::CupsServer::Installed() ||
            testing_support::FindProgram("pdftoppm").empty()) {
            return;
        }
        server_ = std::make_unique<testing_support::CupsServer>();
        if (!server_->Running() || !addQueues(*server_)) {
            startError_ = server_->Error();
            server_.reset();
            return;
        }
        server_->Use();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(startError_.empty()) << startError_;
        if (!server_) {
            GTEST_SKIP() << "CUPS (cupsd, gs, pdfinfo, pdftoppm, cups-pdf) is not installed";
        }
    }

    /// A marked snapshot of `pages` pages named `title` in the test's folder.
    QString markedFile(const std::string& name, int pages, const std::string& title) const {
        const std::filesystem::path path = folder / name;
        writeMarkedSnapshot(path, title, pages);
        return QString::fromStdString(path.string());
    }

    static inline std::unique_ptr<testing_support::CupsServer> server_;
    static inline std::string startError_;
};

} // namespace previewer_tests
