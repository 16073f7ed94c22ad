// A PDF written in parts: the caller hears of the progress on its own thread, from before the
// first page to the last, and stopping the run leaves no file; the parts are chosen by the work
// the pages that exist make.
#include "preview/PdfParts.h"

#include "platform/core/Stream.h"
#include "tests/snapshot/TextSnapshot.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

/// `bytes` (written by textSnapshot) with a header that claims `pages` pages.
std::vector<unsigned char> claimingPages(std::vector<unsigned char> bytes, int pages) {
    // The count follows the signature, the version and the title "Claim texts" (a short text).
    const std::size_t at = 1 + 2 + 1 + std::string("Claim texts").size();
    bytes.at(at) = static_cast<unsigned char>(pages);
    bytes.at(at + 1) = static_cast<unsigned char>(pages >> 8);
    return bytes;
}

std::optional<preview::TPdfWork> measure(const std::vector<unsigned char>& bytes,
                                         const std::string& selection) {
    platform::TMemoryStream stream(bytes);
    snapshot::TSnapshotInput input;
    input.SetStreamMode(snapshot::smUser);
    input.AttachStream(&stream);
    return preview::MeasurePdfWork(input, snapshot::TPageSelection(1, 65535, selection));
}

// The work is found by the page links: the pages of the PDF, those of them the snapshot holds,
// and the records played for them (a page past the last one plays the last one again).
TEST(PdfWorkTest, CountsThePagesThatExistAndTheirRecords) {
    const std::vector<unsigned char> three =
        testing_support::textSnapshot({{"One"}, {"Two", "lines"}, {"Three", "more", "lines"}});
    const std::optional<preview::TPdfWork> each = measure(three, "");
    ASSERT_TRUE(each);
    EXPECT_EQ(each->pages, 3);
    EXPECT_EQ(each->existingPages, 3);
    EXPECT_EQ(each->playedBytes, each->recordBytes);
    const std::int64_t perPage[] = {measure(three, "1")->recordBytes,
                                    measure(three, "2")->recordBytes,
                                    measure(three, "3")->recordBytes};
    EXPECT_LT(perPage[0], perPage[1]);
    EXPECT_LT(perPage[1], perPage[2]);
    EXPECT_EQ(perPage[0] + perPage[1] + perPage[2], each->recordBytes);

    const struct {
        const char* selection;
        int claimed;
        preview::TPdfWork work;
    } cases[] = {
        {"",
         10,
         {10, 3, perPage[0] + perPage[1] + perPage[2], perPage[0] + perPage[1] + 8 * perPage[2]}},
        {"3,1", 3, {2, 2, perPage[0] + perPage[2], perPage[0] + perPage[2]}},
        {"EVEN", 500, {250, 1, perPage[1], perPage[1] + 249 * perPage[2]}},
        {"7-", 9, {3, 0, 0, 3 * perPage[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selection) + " of " + std::to_string(c.claimed));
        const std::optional<preview::TPdfWork> work =
            measure(claimingPages(three, c.claimed), c.selection);
        ASSERT_TRUE(work);
        EXPECT_EQ(work->pages, c.work.pages);
        EXPECT_EQ(work->existingPages, c.work.existingPages);
        EXPECT_EQ(work->recordBytes, c.work.recordBytes);
        EXPECT_EQ(work->playedBytes, c.work.playedBytes);
    }
}

// A damaged link ends the walk, without failing: the run that reaches the damage tells it.
TEST(PdfWorkTest, ADamagedLinkEndsTheWalk) {
    std::vector<unsigned char> bytes = testing_support::textSnapshot({{"One"}, {"Two"}, {"Three"}});
    const std::optional<preview::TPdfWork> whole = measure(bytes, "");
    ASSERT_TRUE(whole);
    bytes.resize(bytes.size() - static_cast<std::size_t>(measure(bytes, "3")->recordBytes) + 2);
    const std::optional<preview::TPdfWork> cut = measure(bytes, "");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->pages, 3);
    EXPECT_EQ(cut->existingPages, 2);
}

// The parts follow the records of the pages that exist, up to the workers and to one a page;
// parts that would hold too much together give way to one run.
TEST(PdfWorkTest, PartsFollowTheRecordsUnderAMemoryBound) {
    if (!preview::CanWritePdfInParts()) {
        GTEST_SKIP() << "the PDF joining module is not built";
    }
    constexpr std::int64_t kMiB = std::int64_t{1} << 20;
    const struct {
        const char* name;
        preview::TPdfWork work;
        int byTheWork;
        int asked; // for 8
    } cases[] = {
        {"light pages", {2000, 2000, kMiB / 4, kMiB / 4}, 1, 8},
        {"a long header over one page", {28728, 1, 200, 28728 * 200}, 1, 1},
        {"heavy pages", {2000, 2000, 10 * kMiB, 10 * kMiB}, 8, 8},
        {"three heavy pages", {3, 3, 30 * kMiB, 30 * kMiB}, 3, 3},
        {"heavy pages beyond the memory bound", {20000, 20000, 100 * kMiB, 100 * kMiB}, 1, 1},
        {"large pages beyond the memory bound", {40, 40, 600 * kMiB, 600 * kMiB}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preview::PdfPartsFor(c.work, 8), c.byTheWork);
        EXPECT_EQ(preview::PdfPartsAsked(c.work, 8), c.asked);
        EXPECT_EQ(preview::PdfPartsAsked(c.work, 1), 1);
    }
}

} // namespace
