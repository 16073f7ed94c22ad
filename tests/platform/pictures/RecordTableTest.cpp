// The players' tables of record types: whatever its type, a record too short for the fixed part
// of its layout changes nothing, and playback goes on with the next record.
#include "platform/pictures/EmfPlayer.h"
#include "platform/pictures/WmfPlayer.h"
#include "tests/platform/gdi/RecordingSurface.h"
#include "tests/platform/pictures/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace pictures_test;
using platform::MetafileRecordType;

/// A record cut to `length` bytes, its fields all 0x01 so that a handler reading them would
/// change some state or draw.
struct ShortRecord {
    std::uint32_t code = 0;
    std::size_t length = 0;
};

struct Format {
    const char* name;
    std::span<const MetafileRecordType> (*types)();
    /// The length of a record that holds no field, and the step between record lengths.
    std::size_t bareRecord;
    std::size_t lengthStep;
    /// A red rectangle, after the short record when there is one.
    std::function<Bytes(std::optional<ShortRecord>)> picture;
    std::function<void(testing_support::RecordingSurface&, const Bytes&)> play;
};

Bytes emfPicture(std::optional<ShortRecord> cut) {
    EmfBuilder emf(100, 100);
    if (cut) {
        emf.recordBytes(cut->code, Bytes(cut->length - 8, 0x01));
    }
    emf.createBrush(1, 0, 0x0000FF).select(1).rectangle(10, 10, 60, 60);
    return emf.finish();
}

Bytes wmfPicture(std::optional<ShortRecord> cut) {
    constexpr unsigned kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kCreateBrush = 0x02FC,
                       kSelect = 0x012D, kRectangle = 0x041B;
    WmfBuilder wmf(1000, 1000, 1000);
    wmf.record(kSetWindowOrg, {0, 0}).record(kSetWindowExt, {1000, 1000});
    if (cut) {
        wmf.recordBytes(cut->code, Bytes(cut->length - 6, 0x01));
    }
    wmf.record(kCreateBrush, {0, 0x00FF, 0, 0}).record(kSelect, {0});
    wmf.record(kRectangle, {600, 600, 100, 100});
    return wmf.finish();
}

void playEmf(testing_support::RecordingSurface& surface, const Bytes& bytes) {
    const platform::ByteView file(bytes);
    const auto header = platform::readEmfHeader(file);
    ASSERT_TRUE(header);
    platform::playEmf(surface, file, *header, {0, 0, 100, 100});
}

void playWmf(testing_support::RecordingSurface& surface, const Bytes& bytes) {
    const platform::ByteView file(bytes);
    const auto header = platform::readWmfHeader(file);
    ASSERT_TRUE(header);
    platform::playWmf(surface, file, *header, {0, 0, 100, 100});
}

class RecordTable : public testing::TestWithParam<Format> {};

TEST_P(RecordTable, ARecordShortOfItsLayoutIsSkipped) {
    const Format& format = GetParam();
    ensureGuiApplication();
    testing_support::RecordingSurface expected;
    format.play(expected, format.picture(std::nullopt));
    ASSERT_FALSE(expected.callsStartingWith("rectangle").empty());

    ASSERT_FALSE(format.types().empty());
    for (const MetafileRecordType& type : format.types()) {
        for (std::size_t length = format.bareRecord; length < type.fixedSize;
             length += format.lengthStep) {
            SCOPED_TRACE(std::string(type.name) + " cut to " + std::to_string(length) + " bytes");
            testing_support::RecordingSurface surface;
            format.play(surface, format.picture(ShortRecord{type.code, length}));
            EXPECT_EQ(surface.calls(), expected.calls());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Players, RecordTable,
    testing::Values(Format{"Emf", &platform::emfRecordTypes, 8, 4, emfPicture, playEmf},
                    Format{"Wmf", &platform::wmfRecordTypes, 6, 2, wmfPicture, playWmf}),
    [](const testing::TestParamInfo<Format>& param) { return std::string(param.param.name); });

} // namespace
