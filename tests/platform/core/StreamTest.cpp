/*
 * Checks that memory and file streams deliver exactly the bytes asked for or throw, wherever the
 * position has been moved. Both tests store known bytes, seek and read them back.
 */
#include "platform/core/Stream.h"

#include "platform/core/Errors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using platform::EReadError;

// The value wraps after 255, so byte i holds i % 256.
std::vector<unsigned char> countingBytes(std::size_t n) {
    std::vector<unsigned char> bytes(n);
    std::iota(bytes.begin(), bytes.end(), static_cast<unsigned char>(0));
    return bytes;
}

TEST(MemoryStream, ReadsExactlyOrFailsAndWritesGrow) {
    platform::TMemoryStream stream;
    stream.write("abcdef", 6);
    stream.seek(2);
    char out[4] = {};
    stream.readBuffer(out, 4);
    EXPECT_EQ(std::string(out, 4), "cdef");
    // Only two of the six bytes remain from here, so a read of three must fail.
    stream.seek(4);
    EXPECT_THROW(stream.readBuffer(out, 3), EReadError);
    EXPECT_THROW(stream.seek(7), EReadError);
    // Seeking to the end, 6, is allowed although 7 was refused; a write there extends the stream
    // to 7 bytes.
    stream.seek(6);
    stream.write("g", 1);
    EXPECT_EQ(stream.size(), 7);
}

TEST(FileStream, ServesReadsAcrossItsWindowAndRefusesMissingFiles) {
    testing_support::TempDir dir;
    // Larger than one read window, so reads cross a window boundary and seek back before it.
    const auto bytes = countingBytes(200 * 1024);
    const auto file = dir.write("data.bin", bytes);
    platform::TFileStream stream(file);
    EXPECT_EQ(stream.size(), static_cast<std::int64_t>(bytes.size()));

    std::vector<unsigned char> out(1000);
    // Starts 500 bytes before the 64 KiB mark and reads 1000, so the read ends 500 bytes past it.
    stream.seek(64 * 1024 - 500);
    stream.readBuffer(out.data(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 64 * 1024 - 500));
    stream.seek(10);
    stream.readBuffer(out.data(), 10);
    EXPECT_EQ(out[0], 10);
    stream.seek(stream.size() - 2);
    EXPECT_THROW(stream.readBuffer(out.data(), 3), EReadError);

    EXPECT_THROW(platform::TFileStream(dir / "missing.bin"), platform::EFOpenError);
    EXPECT_THROW(platform::TFileStream(dir.path()), platform::EFOpenError);
}

} // namespace
