/*
 * Feeds snapshot files built by SnapshotFileBuilder to TSnapshotInput, some whole and some damaged
 * or cut short, and checks the header, the page reached and the text of each expected failure. In
 * the fixture, start() keeps the bytes in a stream it owns and begins a run; a test then moves
 * with GotoPage and looks at PagePosition and Reader. The order is stream mode, then stream or
 * file name, BeginRun, GotoPage and EndRun, and the last test checks that calls out of that order
 * are refused. Tests that need a new input for each case make a local one instead.
 */
#include "snapshot/SnapshotInput.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "tests/support/FailureText.h"
#include "tests/support/SnapshotBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using platform::TMemoryStream;
using snapshot::TSnapshotInput;
using testing_support::HeaderSpec;
using testing_support::SnapshotFileBuilder;

using testing_support::failureOf;

class SnapshotInputTest : public ::testing::Test {
protected:
    /// Starts a run over `bytes` held in memory by the test (smUser).
    void start(std::vector<std::uint8_t> bytes) {
        // The input is given a raw pointer only, so the fixture has to keep the stream alive for
        // as long as the run reads from it.
        stream_ = std::make_unique<TMemoryStream>(std::move(bytes));
        input.SetStreamMode(snapshot::smUser);
        input.AttachStream(stream_.get());
        ASSERT_NO_THROW(input.BeginRun());
    }
    // Returns the number of the page the walk really ended on, which may differ from `n`: asking
    // for 5 in a file of three pages gives 3.
    std::uint16_t pageAfterGoto(std::uint16_t n) {
        input.GotoPage(n);
        return input.PagePosition().pageNumber;
    }

    platform::RecordingMessageBoxService boxes;
    // Must be declared after `boxes`, which it refers to: members are built in this order and
    // destroyed in reverse.
    platform::ScopedMessageBoxService scope{boxes};
    TSnapshotInput input;

private:
    std::unique_ptr<TMemoryStream> stream_;
};

TEST_F(SnapshotInputTest, ReadsTheHeaderOfEveryVersion) {
    struct Case {
        char signature;
        std::int16_t version;
        int expectedVersion;
        bool hasTitle;
        bool hasPrinterExtras;
    };
    // Only 'Z' takes its version from the stored field; 'Q' and 'Y' store 0 and must still read as
    // 1101 and 2009. The numbers sit on both sides of each change: 1999 and 2000 for the printer
    // extras, 2009 and 2010 for the title.
    const Case cases[] = {
        {'Q', 0, 1101, false, false},   {'Y', 0, 2009, false, true},
        {'Z', 2000, 2000, false, true}, {'Z', 2010, 2010, true, true},
        {'Z', 2016, 2016, true, true},  {'Z', 2017, 2017, true, true},
        {'Z', 2018, 2018, true, true},  {'Z', 1999, 1999, false, false},
    };
    for (const Case& c : cases) {
        HeaderSpec fields;
        fields.signature = c.signature;
        fields.version = c.version;
        // From version 2016 on, a title of 300 characters, more than a one-byte length can count,
        // has to come back whole. Earlier versions get a short one.
        fields.title = std::string(300, 'T');
        if (c.expectedVersion < 2016) {
            fields.title = "Claims";
        }
        fields.orientation = 1;
        fields.bin = 7;
        fields.collate = 1;
        fields.duplex = 2;
        fields.copies = 3;
        fields.paperSize = 5;
        fields.paperWidth = 2159;
        fields.paperLength = 3556;
        fields.outputFile = "out.prn";
        SnapshotFileBuilder file(fields);
        // The height of 14 differs from the 11 of the header, so the height check below shows
        // which of the two was used.
        file.page(8.5F, 14.0F).endPage();
        start(file.finish());

        const auto& header = input.SnapshotHeader();
        SCOPED_TRACE(c.expectedVersion);
        EXPECT_EQ(header.version, c.expectedVersion);
        EXPECT_EQ(header.Title, c.hasTitle ? fields.title : "Vellumcrafter Report");
        EXPECT_EQ(input.PageCount(), 1);
        EXPECT_EQ(header.orientation, 1);
        // Bin 7, collate 1 and duplex 2 are set for each case, so a version without the extras
        // must show the reader's defaults instead: 265, false and 0.
        EXPECT_EQ(header.printer.bin, c.hasPrinterExtras ? 7 : 265);
        EXPECT_EQ(header.printer.collate, c.hasPrinterExtras);
        EXPECT_EQ(header.printer.duplex, c.hasPrinterExtras ? 2 : 0);
        EXPECT_EQ(header.printer.copies, 3);
        EXPECT_EQ(header.printer.paperLength, 3556);
        EXPECT_EQ(header.printer.outputFile, "out.prn");

        input.GotoPage(1);
        EXPECT_EQ(input.PagePosition().pageNumber, 1);
        // Files from version 2000 carry each page's size; older pages keep the header's.
        EXPECT_DOUBLE_EQ(input.PagePosition().pageHeight, c.expectedVersion >= 2000 ? 14.0 : 11.0);
        EXPECT_EQ(input.Reader().readU8(), 82) << "the walk ends on the page's first record";
        // The next case calls start() again, and the input refuses a new mode or stream while a
        // run is on.
        input.EndRun();
    }
}

// The builder notes the offset at which each page begins, and the links must equal those offsets.
// A link of 0 means there is no neighbour on that side.
TEST_F(SnapshotInputTest, WalksThePageLinksBothWays) {
    SnapshotFileBuilder file;
    file.emptyPages(3);
    start(file.finish());

    EXPECT_EQ(pageAfterGoto(2), 2);
    EXPECT_EQ(input.PagePosition().previous, file.pages[0]);
    EXPECT_EQ(input.PagePosition().next, file.pages[2]);
    EXPECT_EQ(pageAfterGoto(5), 3) << "beyond the last page ends on the last page";
    EXPECT_EQ(input.PagePosition().next, 0);
    EXPECT_EQ(pageAfterGoto(0), 1) << "page 0 ends on the first page";
    EXPECT_EQ(input.PagePosition().previous, 0);
    EXPECT_EQ(pageAfterGoto(3), 3);
    // Moves the reader off the start of the page's records, so the next call has to go back there
    // and cannot just stay where it is.
    input.Reader().readU8();
    EXPECT_EQ(pageAfterGoto(3), 3) << "the current page is read again";
    // A page's own record takes 19 bytes here, from its code to the first record after it.
    EXPECT_EQ(input.Reader().position(), file.pages[2] + 19);
}

// Page 0 ends on the first page only once some page has been read, as the test above shows. As the
// first move of a run it must fail.
TEST_F(SnapshotInputTest, PageZeroBeforeAnyPageReadsTheSignature) {
    SnapshotFileBuilder file;
    file.emptyPages(1);
    start(file.finish());
    EXPECT_EQ(failureOf([&] { input.GotoPage(0); }), snapshot::kMsgUnexpectedCode);
}

TEST_F(SnapshotInputTest, DamagedFilesFailWithTheFormatsMessages) {
    struct Case {
        const char* what;
        std::function<void(SnapshotFileBuilder&)> damage;
        std::uint16_t page;
        std::string message;
    };
    const std::string unexpected(snapshot::kMsgUnexpectedCode);
    // `pages` counts from 0, so pages[1] is page 2. The previous link lies 1 byte into a page and
    // the next link 5 bytes in. In "next link backwards", page 3 points on to page 1; asking for
    // page 9 follows that link, and a walk that accepted it would circle for ever.
    const Case cases[] = {
        {"signature", [](SnapshotFileBuilder& f) { f.out.bytes[0] = 'X'; }, 1,
         std::string(snapshot::kMsgUnexpectedHeaderCode)},
        {"page code", [](SnapshotFileBuilder& f) { f.out.bytes[f.pages[1]] = 81; }, 2, unexpected},
        {"next link to itself",
         [](SnapshotFileBuilder& f) { f.out.patchI32(f.pages[1] + 5, f.pages[1]); }, 3, unexpected},
        {"next link backwards",
         [](SnapshotFileBuilder& f) { f.out.patchI32(f.pages[2] + 5, f.pages[0]); }, 9, unexpected},
        {"previous link forwards",
         [](SnapshotFileBuilder& f) { f.out.patchI32(f.pages[1] + 1, f.pages[2]); }, 0, unexpected},
        {"link outside the file",
         [](SnapshotFileBuilder& f) { f.out.patchI32(f.pages[0] + 5, 1 << 30); }, 2, unexpected},
        {"page record cut short",
         [](SnapshotFileBuilder& f) { f.out.bytes.resize(f.pages[2] + 7); }, 3,
         "Stream read error"},
    };
    for (const Case& c : cases) {
        SnapshotFileBuilder file;
        file.emptyPages(3);
        // Comes before the damage so that the damage lands on the completed bytes. The stream is
        // built from `file.out.bytes`, so the result is not needed here.
        file.finish();
        c.damage(file);
        auto stream = std::make_unique<TMemoryStream>(file.out.bytes);
        // A new input for each case keeps the state of one failure out of the next. It is declared
        // after the stream, so it is destroyed first.
        TSnapshotInput damaged;
        damaged.SetStreamMode(snapshot::smUser);
        damaged.AttachStream(stream.get());
        const std::string failure = failureOf([&] {
            damaged.BeginRun();
            // Makes page 2 current, so that the case asking for page 0 has to follow page 2's
            // previous link. Damage met up to here throws before the second move.
            damaged.GotoPage(2);
            damaged.GotoPage(c.page);
        });
        EXPECT_EQ(failure, c.message) << c.what;
    }
}

TEST_F(SnapshotInputTest, EveryTruncationEndsInAFailureOrAValidWalk) {
    SnapshotFileBuilder file;
    file.emptyPages(3);
    const auto whole = file.finish();
    // The bound is inclusive, so the last round reads the file uncut and proves that the walk
    // itself works.
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(testing::Message() << "cut at " << size << " of " << whole.size());
        TMemoryStream stream(std::vector<std::uint8_t>(
            whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        TSnapshotInput cut;
        cut.SetStreamMode(snapshot::smUser);
        cut.AttachStream(&stream);
        bool walked = false;
        try {
            cut.BeginRun();
            cut.GotoPage(3);
            // Taken as a copy, because the next GotoPage changes the input's position.
            const auto third = cut.PagePosition();
            cut.GotoPage(1);
            // A walk that does not fail must have found the pages it was asked for, inside the
            // bytes that are there.
            EXPECT_EQ(third.pageNumber, 3);
            EXPECT_EQ(cut.PagePosition().pageNumber, 1);
            walked = true;
        } catch (const platform::Exception&) {
            // a clear failure is what a cut file must give
        }
        // The whole file walks; a file cut before its first page cannot.
        if (size == whole.size()) {
            EXPECT_TRUE(walked);
        }
        if (size == 0) {
            EXPECT_FALSE(walked);
        }
    }
}

// One file must read alike in the three modes that open it by name. smUser opens nothing itself,
// so without a stream it has to fail in BeginRun.
TEST_F(SnapshotInputTest, OpensFilesByMode) {
    testing_support::TempDir dir;
    SnapshotFileBuilder file;
    file.emptyPages(2);
    const auto bytes = file.finish();
    const auto path = dir.write("A1.VFP", std::vector<unsigned char>(bytes.begin(), bytes.end()));

    for (const auto mode : {snapshot::smMemory, snapshot::smFile, snapshot::smTempFile}) {
        TSnapshotInput fromFile;
        fromFile.SetStreamMode(mode);
        fromFile.SetFileName(path.string());
        ASSERT_NO_THROW(fromFile.BeginRun());
        fromFile.GotoPage(2);
        EXPECT_EQ(fromFile.PagePosition().pageNumber, 2);
        fromFile.EndRun();
    }
    EXPECT_TRUE(boxes.shown.empty());

    TSnapshotInput noStream;
    noStream.SetStreamMode(snapshot::smUser);
    EXPECT_EQ(failureOf([&] { noStream.BeginRun(); }), "StreamMode is smUser but Stream is nil");
}

TEST_F(SnapshotInputTest, AnInputThatCannotBeOpenedFailsWithItsMessageAndShowsNothing) {
    // The input only throws; the window that began the run decides what the user sees.
    testing_support::TempDir dir;
    // On POSIX systems a folder can often be opened for reading and fails only at the first read,
    // so it may take another path than a missing file, yet must give the same message.
    std::filesystem::create_directory(dir / "folder.VFP");
    struct Entry {
        const char* name;
        std::function<void(TSnapshotInput&)> call;
    };
    // The calls that open the input on demand, each made as the first one on a new object.
    // std::function passes the input as the object of the member call and drops PageCount's
    // result.
    const Entry entries[] = {
        {"OpenInput", &TSnapshotInput::OpenInput},
        {"ReadHeader", &TSnapshotInput::ReadHeader},
        {"PageCount", &TSnapshotInput::PageCount},
        {"BeginRun", &TSnapshotInput::BeginRun},
    };
    for (const char* file : {"nothing.VFP", "folder.VFP"}) {
        const std::string path = (dir / file).string();
        for (const auto mode : {snapshot::smMemory, snapshot::smFile, snapshot::smTempFile}) {
            for (const Entry& entry : entries) {
                SCOPED_TRACE(testing::Message() << entry.name << " on " << file << " in mode "
                                                << static_cast<int>(mode));
                TSnapshotInput missing;
                missing.SetStreamMode(mode);
                missing.SetFileName(path);
                try {
                    entry.call(missing);
                    ADD_FAILURE() << "no failure";
                } catch (const snapshot::EInputStreamError& failure) {
                    EXPECT_EQ(failure.what(), "Error initializing input stream \"" + path + "\"");
                }
                // A failed opening must leave no trace: no header counts as read and no run as
                // begun.
                EXPECT_FALSE(missing.HeaderRead());
                EXPECT_FALSE(missing.Running());
                EXPECT_TRUE(boxes.shown.empty());
            }
        }
    }
}

TEST_F(SnapshotInputTest, RefusesToChangeItsInputWhileRunningAndWalksOnlyInARun) {
    SnapshotFileBuilder file;
    file.emptyPages(1);
    const auto bytes = file.finish();
    TMemoryStream other(bytes);
    start(bytes);
    const std::string already(snapshot::kMsgAlreadyPrinting);
    // Each refusal must leave the run as it was, so that EndRun below still ends it normally.
    EXPECT_EQ(failureOf([&] { input.SetStreamMode(snapshot::smFile); }), already);
    EXPECT_EQ(failureOf([&] { input.AttachStream(&other); }), already);
    EXPECT_EQ(failureOf([&] { input.BeginRun(); }), already);
    input.EndRun();
    EXPECT_TRUE(input.HeaderRead()) << "a caller-owned stream stays with the input";
    // A header that is still held is not enough to walk the pages; that takes a run.
    EXPECT_EQ(failureOf([&] { input.GotoPage(1); }), snapshot::kMsgNotPrinting);
}

} // namespace
