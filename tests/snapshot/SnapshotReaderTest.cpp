/*
 * Checks how TSnapshotReader decodes single values from a byte stream: text, numbers, graphic
 * blocks and variable values. Each test lays out bytes with SnapshotBytes, wraps them in a
 * TMemoryStream and reads them back. Offsets noted while building become link targets, and a
 * marker byte after a value shows whether the reader stopped in the right place. Damaged input
 * must end in EReadError or in the unexpected-code message, depending on what is wrong.
 */
#include "snapshot/SnapshotReader.h"

#include "platform/core/Errors.h"
#include "tests/support/SnapshotBytes.h"

#include <gtest/gtest.h>

namespace {

using platform::EReadError;
using platform::TMemoryStream;
using snapshot::TSnapshotReader;
using testing_support::SnapshotBytes;

// False means that nothing was thrown or that the text differed. An exception that is not an
// EReportError passes through and fails the calling test.
bool failsWithUnexpectedCode(const std::function<void()>& read) {
    try {
        read();
    } catch (const platform::EReportError& error) {
        return std::string(error.what()) == snapshot::kMsgUnexpectedCode;
    }
    return false;
}

TEST(SnapshotReader, TextLengthFormsDependOnVersion) {
    struct Case {
        int version;
        std::vector<std::uint8_t> prefix;
        std::size_t length;
    };
    // From 2016 on, a first byte below 0xC0 is the length itself; otherwise its low six bits are
    // the high part of a two-byte length. So 0xC0 0xC0 gives 0 * 256 + 192, and 0xFF 0xFF gives 63
    // * 256 + 255 = 16383, the largest length this form can hold.
    const Case cases[] = {
        {2017, {191}, 191},
        {2017, {0xC0, 0xC0}, 192},
        {2017, {0xFF, 0xFF}, 16383},
        {2016, {0xC1, 0x00}, 256},
        {2009, {0xC0}, 192}, // before two-byte lengths a byte of 0xC0 is
                             // a length itself
        {2015, {0xFF}, 255},
    };
    for (const Case& c : cases) {
        SnapshotBytes b;
        b.bytes = c.prefix;
        b.raw(std::string(c.length, 'x')).u8(0x42);
        TMemoryStream stream(b.bytes);
        TSnapshotReader reader(stream, c.version);
        EXPECT_EQ(reader.readString(), std::string(c.length, 'x')) << c.version;
        EXPECT_EQ(reader.readU8(), 0x42) << "the text ends where its length says";
    }
}

TEST(SnapshotReader, NumbersAreLittleEndianAndTruncationFails) {
    SnapshotBytes b;
    b.i16(-2).i32(-100000).f32(8.5F).u8(7);
    TMemoryStream stream(b.bytes);
    TSnapshotReader reader(stream);
    EXPECT_EQ(reader.readI16(), -2);
    EXPECT_EQ(reader.readI32(), -100000);
    EXPECT_FLOAT_EQ(reader.readF32(), 8.5F);
    EXPECT_EQ(reader.readU8(), 7);
    EXPECT_THROW(reader.readU8(), EReadError);

    // The length byte promises five characters but only two follow.
    TMemoryStream cut(std::vector<std::uint8_t>{0x05, 'a', 'b'});
    TSnapshotReader shortText(cut);
    EXPECT_THROW(shortText.readString(), EReadError);
}

TEST(SnapshotReader, GraphicBlocksHoldDataOrReferToAnEarlierBlock) {
    SnapshotBytes b;
    b.u8(1); // a bitmap with its data
    // A reference points at the size field, not at the kind byte before it. Here that is offset 1,
    // and the added 128 in the second block's kind marks it as a reference.
    const std::int32_t sizeField = b.offset();
    b.i32(3).raw("BMP");
    b.u8(1 + 128).i32(sizeField); // the same bitmap again, by reference
    b.u8(0xEE);
    TMemoryStream stream(b.bytes);
    TSnapshotReader reader(stream);

    const auto first = reader.readGraphic();
    EXPECT_EQ(first.kind, snapshot::gkBitmap);
    EXPECT_FALSE(first.referenced);
    EXPECT_EQ(std::string(first.data.begin(), first.data.end()), "BMP");

    const auto second = reader.readGraphic();
    EXPECT_TRUE(second.referenced);
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(reader.readU8(), 0xEE) << "a reference block is five bytes long in its record";
}

TEST(SnapshotReader, DamagedGraphicBlocksFailWithoutReadingOutside) {
    // Copies the bytes into the returned function, so the stream and reader are created only when
    // it is called, inside the check that expects the failure.
    const auto reading = [](SnapshotBytes b) {
        return [b] {
            TMemoryStream stream(b.bytes);
            TSnapshotReader(stream).readGraphic();
        };
    };
    SnapshotBytes negative;
    negative.u8(1).i32(-1);
    EXPECT_THROW(reading(negative)(), EReadError);
    SnapshotBytes huge;
    huge.u8(2).i32(0x7FFFFFFF).raw("tiny");
    EXPECT_THROW(reading(huge)(), EReadError);
    // The target 100 lies beyond these 13 bytes. The block after it points at offset 1, its own
    // link field, which is not an earlier block either.
    SnapshotBytes forward;
    forward.u8(129).i32(100).i32(4).raw("data");
    EXPECT_TRUE(failsWithUnexpectedCode(reading(forward)));
    SnapshotBytes self;
    self.u8(129).i32(1);
    EXPECT_TRUE(failsWithUnexpectedCode(reading(self)));
}

// A slot is a size byte, a length byte and then `size` bytes of content. A length byte of 254 or
// 255 means that the content starts with a link, whose sign is ignored: `first` at 16 links to 10,
// which holds -3 and so leads to the text at 3.
TEST(SnapshotReader, VariableValuesFollowLinksAndReturnAfterTheirSlot) {
    SnapshotBytes b;
    b.raw("pad"); // a link to offset 0 would mean a placeholder never filled in
    const std::int32_t third = b.offset();
    b.u8(5).u8(5).raw("third");
    const std::int32_t second = b.offset();
    b.u8(4).u8(254).i32(-third);
    const std::int32_t first = b.offset();
    b.u8(128).u8(255).i32(second).raw(std::string(124, '\0'));
    const std::int32_t placeholder = b.offset();
    b.u8(128).u8(255).i32(0).raw(std::string(124, '\0'));
    // Neither of these two slots yields text: one has a size of 200, the other claims three
    // characters in a slot of two.
    const std::int32_t oversized = b.offset();
    b.u8(200).u8(3).raw(std::string(200, 'z'));
    const std::int32_t tooLong = b.offset();
    b.u8(2).u8(3).raw("ab");
    b.u8(0x99);

    TMemoryStream stream(b.bytes);
    TSnapshotReader reader(stream);
    struct Case {
        std::int32_t at;
        std::string value;
    };
    // tooLong has to stay last, because the marker check after the loop relies on it: its slot
    // starts at 478 and takes 2 + 2 bytes, so the marker is at 482.
    const Case cases[] = {
        {third, "third"},  {second, "third"}, {first, "third"},
        {placeholder, ""}, {oversized, ""},   {tooLong, ""},
    };
    for (const Case& c : cases) {
        reader.seekTo(c.at);
        EXPECT_EQ(reader.readVariableValue(), c.value) << "value at " << c.at;
    }
    EXPECT_EQ(reader.readU8(), 0x99) << "the reader continues after the slot it read";
}

TEST(SnapshotReader, VariableLinkLoopsAndOutsideLinksFail) {
    // Offsets 0..5 are padding so that no link below needs the value 0 (a placeholder).
    SnapshotBytes self;
    self.raw("pad---").u8(4).u8(254).i32(6);
    SnapshotBytes twoCycle;
    // The slot at 6 links to 12, and the slot at 12 links back to 6 through -6.
    twoCycle.raw("pad---").u8(4).u8(254).i32(12).u8(4).u8(255).i32(-6);
    SnapshotBytes outside;
    outside.raw("pad---").u8(4).u8(255).i32(4096);

    for (const SnapshotBytes* b : {&self, &twoCycle, &outside}) {
        EXPECT_TRUE(failsWithUnexpectedCode([b] {
            TMemoryStream stream(b->bytes);
            TSnapshotReader reader(stream);
            reader.seekTo(6);
            reader.readVariableValue();
        }));
    }
}

} // namespace
