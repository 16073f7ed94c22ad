// The record table against the code that reads and writes records: every record the writer
// writes reads back through the table's layout with the values it was given, and the playback
// engine's handler of every page record reads exactly the record's layout.
#include "snapshot/RecordTable.h"

#include "platform/core/Stream.h"
#include "snapshot/PagePlayer.h"
#include "snapshot/SnapshotWriter.h"
#include "tests/snapshot/CanvasFixture.h"
#include "tests/snapshot/RecordDump.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/FailureText.h"
#include "tests/support/SnapshotBytes.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>

namespace {

using namespace snapshot;
using testing_support::Record;

/// Values for the fields of a layout, each field's different from the others', and the record
/// the dump is to read back from them.
class FieldSamples {
public:
    explicit FieldSamples(std::uint8_t code) { expected.code = code; }

    /// The value of field `index`, spelled by `Letter`.
    template <char Letter>
    auto field(int index) {
        const float n = static_cast<float>(index);
        if constexpr (Letter == 'b') {
            const auto value = static_cast<std::uint8_t>(10 + index);
            expected.numbers.push_back(value);
            return value;
        } else if constexpr (Letter == 'h') {
            const auto value = static_cast<std::int16_t>(-300 - index);
            expected.numbers.push_back(value);
            return value;
        } else if constexpr (Letter == 'i') {
            const std::int32_t value = 0x10203 + index;
            expected.numbers.push_back(value);
            return value;
        } else if constexpr (Letter == 'f') {
            const float value = 0.25F * (n + 1);
            expected.numbers.push_back(value);
            return value;
        } else if constexpr (Letter == 'p') {
            return point(0.5F + n, 1.5F + n);
        } else if constexpr (Letter == 'r') {
            const TPagePoint topLeft = point(0.5F + n, 1 + n);
            return TPageRect{topLeft, point(2 + n, 3 + n)};
        } else if constexpr (Letter == 's') {
            // Odd fields take the two-byte length.
            const std::string& text = texts_.emplace_back(
                index % 2 == 0 ? "text " + std::to_string(index) : std::string(200, 'a'));
            expected.texts.push_back(text);
            return std::string_view(text);
        } else if constexpr (Letter == 'g') {
            return graphic(index);
        } else if constexpr (Letter == 'n') {
            expected.numbers.push_back(1);
            const std::vector<TPagePoint>& points =
                points_.emplace_back(std::vector{point(n, 1), point(2, n)});
            return std::span<const TPagePoint>(points);
        } else if constexpr (Letter == 'B') {
            const std::vector<std::uint8_t>& data = bytes_.emplace_back(
                std::vector<std::uint8_t>{static_cast<std::uint8_t>(index), 0, 7});
            expected.texts.emplace_back(data.begin(), data.end());
            return std::span<const std::uint8_t>(data);
        } else if constexpr (Letter == 'v') {
            const std::vector<std::uint8_t>& value =
                bytes_.emplace_back(std::vector<std::uint8_t>{'v', 'a', 'l'});
            expected.variable.slotSize = 3;
            expected.variable.lengthOrLink = 3;
            expected.variable.slot = value;
            return TVariableField{3, 3, std::nullopt, value};
        } else {
            static_assert(Letter == 'o');
            expected.numbers.push_back(1);
            return TPatternField{graphic(index)};
        }
    }

    Record expected;

private:
    TPagePoint point(float x, float y) {
        expected.numbers.push_back(x);
        expected.numbers.push_back(y);
        return {x, y};
    }
    /// A real bitmap, so that the records that need one can be replayed.
    TGraphicField graphic(int index) {
        const std::vector<std::uint8_t>& data = bytes_.emplace_back(
            testing_support::bmpFileBytes(2, 1, 0x102030 + static_cast<std::uint32_t>(index)));
        expected.graphics.push_back({gkBitmap, 0, 0, data});
        return {gkBitmap, 0, data};
    }

    std::deque<std::string> texts_;
    std::deque<std::vector<TPagePoint>> points_;
    std::deque<std::vector<std::uint8_t>> bytes_;
};

/// Record `Code` written by the writer with sample values for its fields, and what they are.
template <TRecordCode Code>
Record writeSampleRecord(platform::TMemoryStream& out) {
    static constexpr TLayoutFields kFields = recordFields(Code, kCurrentVersion);
    FieldSamples samples(Code);
    TSnapshotWriter writer(out);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        // A braced list takes the fields in order, which the samples' expectations rely on.
        std::tuple fields{samples.field<kFields.letters[I]>(static_cast<int>(I))...};
        std::apply([&](const auto&... field) { writer.writeRecord<Code>(field...); }, fields);
    }
    (std::make_index_sequence<kFields.count>{});
    return samples.expected;
}

/// Calls `check.template operator()<Code>()` for the code of every record of the table.
template <typename Check>
void forEveryRecord(Check check) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (check.template operator()<static_cast<TRecordCode>(kRecordTable[I].code)>(), ...);
    }
    (std::make_index_sequence<kRecordTable.size()>{});
}

/// A one-page snapshot whose page holds the given record bytes, played onto a recording surface.
class OnePagePlayback {
public:
    explicit OnePagePlayback(std::span<const std::uint8_t> records)
        : stream_(pageOf(records))
        , device_(surface, 100) {
        player.SetDevice(&device_);
        player.SetStreamMode(smUser);
        player.AttachStream(&stream_);
    }
    ~OnePagePlayback() { player.EndRun(); }

    /// Plays the page; the failure, or "no failure".
    std::string play() {
        return testing_support::failureOf([&] {
            player.BeginRun();
            player.PlayPage(1);
        });
    }
    /// Whether the page was read to its end and no further (nothing follows it).
    bool readToTheEnd() const { return stream_.position() == stream_.size(); }

    testing_support::RecordingSurface surface;
    TPagePlayer player;

private:
    static std::vector<std::uint8_t> pageOf(std::span<const std::uint8_t> records) {
        testing_support::SnapshotFileBuilder file;
        file.page();
        file.out.bytes.insert(file.out.bytes.end(), records.begin(), records.end());
        file.endPage();
        return file.finish();
    }

    platform::TMemoryStream stream_;
    testing_support::RecordingDevice device_;
};

TEST(RecordTableTest, EveryRecordReadsBackThroughItsLayoutAsWritten) {
    forEveryRecord([]<TRecordCode Code>() {
        SCOPED_TRACE(std::string(recordName(Code)));
        platform::TMemoryStream out;
        const Record expected = writeSampleRecord<Code>(out);
        out.seek(0);
        TSnapshotReader in(out);
        const Record read = testing_support::readRecord(in);
        EXPECT_EQ(read.code, expected.code);
        EXPECT_EQ(read.numbers, expected.numbers);
        EXPECT_EQ(read.texts, expected.texts);
        ASSERT_EQ(read.graphics.size(), expected.graphics.size());
        for (std::size_t i = 0; i < read.graphics.size(); ++i) {
            EXPECT_EQ(read.graphics[i].kindByte, expected.graphics[i].kindByte);
            EXPECT_EQ(read.graphics[i].data, expected.graphics[i].data);
        }
        EXPECT_EQ(read.variable.slotSize, expected.variable.slotSize);
        EXPECT_EQ(read.variable.lengthOrLink, expected.variable.lengthOrLink);
        EXPECT_EQ(read.variable.slot, expected.variable.slot);
        // The layout covers the whole record: nothing is left after it.
        EXPECT_EQ(in.position(), out.size());
    });
}

TEST(RecordTableTest, PlaybackReadsEveryPageRecordToTheEndOfItsLayout) {
    forEveryRecord([]<TRecordCode Code>() {
        if (!findRecord(Code)->inPage) {
            return;
        }
        SCOPED_TRACE(std::string(recordName(Code)));
        platform::TMemoryStream record;
        writeSampleRecord<Code>(record);
        OnePagePlayback playback(record.bytes());
        // A handler that read less or more than the layout would meet a wrong code or no end.
        EXPECT_EQ(playback.play(), "no failure");
        EXPECT_TRUE(playback.readToTheEnd());
    });
}

/// A record whose enumeration field holds `value`, and what playback made of it.
struct FieldEnumCase {
    const char* name;
    std::function<void(testing_support::SnapshotBytes&)> record;
    std::function<int(const TPagePlayer&)> observed;
    int expected;
};

void PrintTo(const FieldEnumCase& c, std::ostream* os) {
    *os << c.name;
}

class FieldEnumTest : public testing::TestWithParam<FieldEnumCase> {};

// What each enumeration field gives for a value past its last named one: some fields take a
// named value, the styles and modes keep the byte for the drawing surface.
TEST_P(FieldEnumTest, ValuePastTheNamedOnesGivesTheFieldsOwnAnswer) {
    const FieldEnumCase& c = GetParam();
    testing_support::SnapshotBytes record;
    c.record(record);
    OnePagePlayback playback(record.bytes);
    ASSERT_EQ(playback.play(), "no failure");
    EXPECT_EQ(c.observed(playback.player), c.expected) << c.name;
}

/// A one-byte state record.
std::function<void(testing_support::SnapshotBytes&)> byteRecord(TRecordCode code,
                                                                std::uint8_t value) {
    return [=](testing_support::SnapshotBytes& out) {
        out.u8(code).u8(value);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldEnumTest,
    testing::Values(
        FieldEnumCase{"frame mode 3 is outset", byteRecord(opFrameMode, 3),
                      [](const TPagePlayer& p) { return int{p.FrameMode()}; }, fmOutset},
        FieldEnumCase{"frame mode 1 as it is", byteRecord(opFrameMode, 1),
                      [](const TPagePlayer& p) { return int{p.FrameMode()}; }, fmNone},
        FieldEnumCase{"font align 3 is baseline", byteRecord(opFontAlign, 3),
                      [](const TPagePlayer& p) { return int{p.Font().Align}; }, faBaseline},
        FieldEnumCase{"font align 2 as it is", byteRecord(opFontAlign, 2),
                      [](const TPagePlayer& p) { return int{p.Font().Align}; }, faBottom},
        FieldEnumCase{"orientation 9 keeps the run's", byteRecord(opNextOrientation, 9),
                      [](const TPagePlayer& p) { return int{p.Orientation()}; }, poPortrait},
        FieldEnumCase{"orientation 1 applies after the page", byteRecord(opNextOrientation, 1),
                      [](const TPagePlayer& p) { return int{p.Orientation()}; }, poLandScape},
        FieldEnumCase{"background mode 7 is opaque", byteRecord(opTextBkMode, 7),
                      [](const TPagePlayer& p) { return int{p.TextBKMode()}; }, bkOpaque},
        FieldEnumCase{"brush style 200 kept", byteRecord(opBrushStyle, 200),
                      [](const TPagePlayer& p) { return int{p.Brush().Style}; }, 200},
        FieldEnumCase{"pen mode 16 kept", byteRecord(opPenMode, 16),
                      [](const TPagePlayer& p) { return int{p.Pen().Mode}; }, 16},
        FieldEnumCase{"pen style 7 kept", byteRecord(opPenStyle, 7),
                      [](const TPagePlayer& p) { return int{p.Pen().Style}; }, 7},
        FieldEnumCase{"pitch 3 kept", byteRecord(opFontPitch, 3),
                      [](const TPagePlayer& p) { return int{p.Font().Pitch}; }, 3}));

/// Flood fill's style is an i32: 1 fills to a border, every other value the surface's colour.
struct FloodFillCase {
    std::int32_t style;
    const char* drawn;
};

void PrintTo(const FloodFillCase& c, std::ostream* os) {
    *os << "style " << c.style;
}

class FloodFillStyleTest : public testing::TestWithParam<FloodFillCase> {};

TEST_P(FloodFillStyleTest, OnlyOneFillsToABorder) {
    testing_support::SnapshotBytes record;
    record.u8(opFloodFill).f32(1).f32(1).i32(0xFF).i32(GetParam().style);
    OnePagePlayback playback(record.bytes);
    ASSERT_EQ(playback.play(), "no failure");
    EXPECT_EQ(playback.surface.callsStartingWith("floodFill"),
              std::vector<std::string>{std::string("floodFill(100,100,0x0000FF,") +
                                       GetParam().drawn + ")"});
}

INSTANTIATE_TEST_SUITE_P(Styles, FloodFillStyleTest,
                         testing::Values(FloodFillCase{0, "Surface"}, FloodFillCase{1, "Border"},
                                         FloodFillCase{2, "Surface"},
                                         FloodFillCase{-1, "Surface"}));

} // namespace
