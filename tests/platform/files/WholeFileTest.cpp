// Output files written whole or not at all, on a disk that fills up part way: whatever the
// writer makes of the counts its writes give, the commit fails, the name keeps what it held
// byte for byte and no temporary file is left beside it.
#include "platform/files/WholeFile.h"

#include "platform/core/Errors.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr rlim_t kRoomLeft = 32 * 1024;

/// Writes as a writer that never looks at the counts does.
struct WritePattern {
    const char* name;
    std::vector<std::size_t> writes; // their sizes, in order
};

const WritePattern kPatterns[] = {
    // Larger than the file's own buffer: the disk takes it in part and says nothing.
    {"one large block", {64 * 1024}},
    {"a block that fits, then a large one", {1000, 48 * 1024}},
    // Small writes are buffered: the disk is found full when the buffer is written.
    {"many small writes", std::vector<std::size_t>(4096, 16)},
    {"a large block that fits, then a small tail", {30 * 1024, 4000}},
};

void writeIgnoringCounts(QIODevice& device, const std::vector<std::size_t>& writes) {
    for (const std::size_t size : writes) {
        const std::string bytes(size, 'x');
        device.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
}

std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(WholeFileTest, AFullDiskFailsTheCommitAndKeepsWhatTheNameHeld) {
    for (const bool existing : {false, true}) {
        for (const WritePattern& pattern : kPatterns) {
            SCOPED_TRACE(std::string(pattern.name) + (existing ? ", over a file" : ", new"));
            const testing_support::TempDir dir;
            const std::vector<unsigned char> old{'o', 'l', 'd', '\0', '\n'};
            const std::string path = (dir / "out.pdf").string();
            if (existing) {
                dir.write("out.pdf", old);
            }
            {
                const testing_support::FileSizeLimit full(kRoomLeft);
                platform::WholeFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                writeIgnoringCounts(file, pattern.writes);
                try {
                    file.commit();
                    ADD_FAILURE() << "a file the disk took in part was committed";
                } catch (const platform::EFOpenError& error) {
                    EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + path + "\".");
                }
            }
            if (existing) {
                EXPECT_EQ(testing_support::readFile(path), old);
                EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.pdf"});
            } else {
                EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
            }
        }
    }
}

TEST(WholeFileTest, WhatFitsReplacesTheFileWhole) {
    const testing_support::TempDir dir;
    const std::string path = dir.write("out.pdf", std::string("old")).string();
    {
        const testing_support::FileSizeLimit full(kRoomLeft);
        platform::writeWholeFile(path, [](QIODevice& file) {
            writeIgnoringCounts(file, {1000, 20 * 1024, 10});
            return true;
        });
    }
    EXPECT_EQ(std::filesystem::file_size(path), 1000u + 20 * 1024 + 10);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.pdf"});
}

// A device is written directly; its refusals fail the commit as well.
TEST(WholeFileTest, ADeviceThatRefusesWritesFailsTheCommit) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (const WritePattern& pattern : kPatterns) {
        SCOPED_TRACE(pattern.name);
        platform::WholeFile file("/dev/full");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        writeIgnoringCounts(file, pattern.writes);
        EXPECT_THROW(file.commit(), platform::EFOpenError);
    }
}

TEST(WholeFileTest, AFileLeftUncommittedLeavesTheNameAsItWas) {
    const testing_support::TempDir dir;
    const std::string path = dir.write("out.pdf", std::string("old")).string();
    {
        platform::WholeFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        writeIgnoringCounts(file, {100});
    }
    EXPECT_EQ(testing_support::readFile(path), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.pdf"});
}

} // namespace
