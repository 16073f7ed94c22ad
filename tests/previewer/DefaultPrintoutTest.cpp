#include "previewer/DefaultPrintout.h"

#include "platform/core/MessageBox.h"
#include "tests/support/SnapshotBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using previewer::BuildDefaultPrintout;
using Bytes = std::vector<std::uint8_t>;

Bytes sampleSnapshot() {
    testing_support::SnapshotFileBuilder file;
    file.emptyPages(2);
    return file.finish();
}

Bytes resourceOf(std::uint32_t mode, const Bytes& payload) {
    Bytes bytes{static_cast<std::uint8_t>(mode), 0, 0, 0};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes deflated(const Bytes& data, int windowBits) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes padded(Bytes bytes) {
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
    return bytes;
}

class DefaultPrintoutTest : public ::testing::Test {
protected:
    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scope{boxes};
};

TEST_F(DefaultPrintoutTest, StoredCompressedAndBareDeflatePayloadsGiveTheSameSnapshot) {
    const Bytes snapshot = sampleSnapshot();
    struct Case {
        const char* what;
        Bytes resource;
    };
    const Case cases[] = {
        {"stored, mode 2", padded(resourceOf(2, snapshot))},
        {"zlib stream, mode 1", padded(resourceOf(1, deflated(snapshot, 15)))},
        {"bare deflate stream, mode 1", padded(resourceOf(1, deflated(snapshot, -15)))},
    };
    for (const Case& c : cases) {
        const auto printout = BuildDefaultPrintout(std::span<const std::uint8_t>(c.resource));
        ASSERT_NE(printout, nullptr) << c.what;
        EXPECT_EQ(printout->position(), 0) << c.what;
        Bytes expected = snapshot;
        if (std::string(c.what).starts_with("stored")) {
            expected = Bytes(c.resource.begin() + 4, c.resource.end()); // padding is kept as it is
        }
        EXPECT_EQ(printout->bytes(), expected) << c.what;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DefaultPrintoutTest, ABuiltInPrintoutIsStoredWithPaddingAndStartsWithTheSignature) {
    const auto printout = BuildDefaultPrintout();
    ASSERT_NE(printout, nullptr);
    EXPECT_EQ((printout->size() + 4) % 4, 0);
    EXPECT_EQ(printout->bytes().at(0), 0x5A);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DefaultPrintoutTest, MissingResourceAndBadSizeShowTheirMessages) {
    EXPECT_EQ(BuildDefaultPrintout(std::nullopt), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].text, "The resource can't be found!");
    EXPECT_EQ(boxes.shown[0].kind, platform::MessageKind::Information);
    EXPECT_EQ(boxes.shown[0].buttons, platform::MessageButtons::Ok);

    Bytes unpadded = padded(resourceOf(2, sampleSnapshot()));
    unpadded.insert(unpadded.end(), {0, 0}); // two bytes short of the next multiple of 4
    const auto printout = BuildDefaultPrintout(std::span<const std::uint8_t>(unpadded));
    ASSERT_EQ(boxes.shown.size(), 2U);
    EXPECT_EQ(boxes.shown[1].text,
              "The resource size is not a multiple of 4.\r\nAdd padded bytes at the end of the "
              "vlmDefaultPrint file to insure a multiple of 4");
    EXPECT_EQ(boxes.shown[1].buttons, platform::MessageButtons::Cancel);
    ASSERT_NE(printout, nullptr) << "loading goes on";
    EXPECT_EQ(printout->size(), static_cast<std::int64_t>(unpadded.size() - 4));
}

TEST_F(DefaultPrintoutTest, UndecodablePayloadKeepsWhatWasDecoded) {
    const Bytes snapshot = sampleSnapshot();
    Bytes cut = deflated(snapshot, 15);
    cut.resize(cut.size() / 2);
    const auto printout =
        BuildDefaultPrintout(std::span<const std::uint8_t>(padded(resourceOf(1, cut))));
    ASSERT_NE(printout, nullptr);
    EXPECT_LT(printout->size(), static_cast<std::int64_t>(snapshot.size()));
    EXPECT_TRUE(std::equal(printout->bytes().begin(), printout->bytes().end(), snapshot.begin()));

    const Bytes garbage = padded(resourceOf(1, Bytes(40, 0xAB)));
    const auto empty = BuildDefaultPrintout(std::span<const std::uint8_t>(garbage));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->position(), 0);
}

} // namespace
