// A PDF written in parts: the caller hears of the progress on its own thread, from before the
// first page to the last, and stopping the run leaves no file.
#include "preview/PdfParts.h"

#include "platform/core/Stream.h"
#include "tests/snapshot/TextSnapshot.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace {

// Each test gets a fresh fixture, so its 30-page snapshot and temporary directory are its own and
// no earlier run can leave a file behind.
class PdfPartsTest : public testing_support::GuiTest {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so a test never
        // works on an empty snapshot_.
        if (!preview::CanWritePdfInParts()) {
            GTEST_SKIP() << "the PDF joining module is not built";
        }
        std::vector<testing_support::PageTexts> pages;
        for (int page = 1; page <= kPages; ++page) {
            pages.push_back({"Sheet " + std::to_string(page)});
        }
        snapshot_ = testing_support::textSnapshot(pages);
    }

    preview::TPdfResult write(const preview::TPdfProgress& progress) {
        const auto open = [this](preview::TPdfPlayback& player) {
            auto stream = std::make_unique<platform::TMemoryStream>(snapshot_);
            player.SetStreamMode(snapshot::smUser);
            // The player gets only a raw pointer, while ownership goes back through the return
            // value. Attaching must come before the move, as stream.get() is null afterwards.
            player.AttachStream(stream.get());
            return std::unique_ptr<platform::TStream>(std::move(stream));
        };
        const snapshot::TPageSelection all(1, 65535, "");
        return preview::WritePdfInParts(open, output().string(), all, kPages, 3, "test", progress);
    }
    std::filesystem::path output() const { return dir_ / "parts.pdf"; }

    static constexpr int kPages = 30;
    std::vector<unsigned char> snapshot_;
    testing_support::TempDir dir_;
};

TEST_F(PdfPartsTest, TellsTheCallersThreadFromTheFirstPageToTheLast) {
    std::vector<int> done;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    const preview::TPdfResult result = write([&](int pages, int total) {
        EXPECT_EQ(total, kPages);
        // The flag latches, so a single call from another thread is enough to fail the test later.
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        done.push_back(pages);
        return true;
    });
    ASSERT_EQ(result, preview::TPdfResult::prWritten);
    EXPECT_TRUE(std::filesystem::exists(output()));
    EXPECT_FALSE(elsewhere);
    // An assertion rather than an expectation, because front() and back() need a filled vector.
    // Two entries also make the first and last reports separate calls.
    ASSERT_GE(done.size(), 2u);
    EXPECT_EQ(done.front(), 0);
    EXPECT_EQ(done.back(), kPages);
    // Equal neighbours pass: 0, 10, 10, 30 counts as sorted, 0, 20, 10, 30 does not.
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
}

TEST_F(PdfPartsTest, StoppingTheRunLeavesNoFile) {
    int asked = 0;
    const preview::TPdfResult result = write([&](int, int) {
        ++asked;
        return false; // before the parts begin
    });
    EXPECT_EQ(result, preview::TPdfResult::prCancelled);
    EXPECT_GE(asked, 1);
    EXPECT_FALSE(std::filesystem::exists(output()));
    // Checks the whole directory, so a leftover under another name would fail as well.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

} // namespace
