// Decodes the records of a snapshot page into plain values, so that tests can assert the exact
// sequence a writer produced: codes, numbers, texts and graphic blocks as they lie in the file.
#pragma once

#include "snapshot/RPDefine.h"
#include "snapshot/SnapshotInput.h"
#include "snapshot/SnapshotReader.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct RawGraphic {
    std::uint8_t kindByte = 0;
    /// The reference of a block that refers to an earlier one, else the offset of its size.
    std::int64_t reference = 0;
    std::int64_t sizeAt = 0;
    std::vector<std::uint8_t> data;
};

struct RawVariable {
    std::int64_t at = 0; // offset of the slot-size byte
    std::uint8_t slotSize = 0;
    std::uint8_t lengthOrLink = 0;
    std::vector<std::uint8_t> slot;
    std::int32_t link() const {
        return static_cast<std::int32_t>(
            std::uint32_t{slot.at(0)} | (std::uint32_t{slot.at(1)} << 8) |
            (std::uint32_t{slot.at(2)} << 16) | (std::uint32_t{slot.at(3)} << 24));
    }
};

struct Record {
    std::uint8_t code = 0;
    std::int64_t at = 0;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    std::vector<RawGraphic> graphics;
    RawVariable variable;
};

/// Field layouts of the records: b u8, h i16, i i32, f f32, p point, r rect, s text,
/// g graphic block, n point count and points, B i32 count and bytes, v variable value,
/// o brush bitmap flag and its graphic.
inline const std::map<int, std::string_view>& recordLayouts() {
    static const std::map<int, std::string_view> layouts = {
        {1, "pppp"},  {2, "grri"}, {3, "pppp"},  {5, "gp"},    {6, "r"},    {7, "pp"},
        {8, "r"},     {9, "pii"},  {10, "r"},    {11, "p"},    {12, "p"},   {13, "pppp"},
        {14, "n"},    {15, "n"},   {16, "gpff"}, {17, "gpp"},  {18, "pp"},  {19, "pp"},
        {20, "ppff"}, {21, "gr"},  {22, "rps"},  {23, "fsf"},  {24, "fsf"}, {25, "fsf"},
        {26, "b"},    {27, "i"},   {28, "f"},    {29, "f"},    {30, "s"},   {31, "B"},
        {33, "fsff"}, {34, "b"},   {35, "b"},    {36, "Bspp"}, {37, "sv"},  {41, "i"},
        {42, "b"},    {43, "o"},   {51, "s"},    {52, "i"},    {53, "b"},   {54, "ff"},
        {55, "b"},    {56, "b"},   {57, "b"},    {58, "b"},    {59, "b"},   {60, "b"},
        {61, "h"},    {62, "b"},   {63, "b"},    {71, "i"},    {72, "b"},   {73, "b"},
        {74, "f"},    {82, ""},    {83, "fff"},  {84, ""},     {85, ""},    {86, ""},
        {87, "b"},    {88, "s"},
    };
    return layouts;
}

inline RawGraphic readRawGraphic(snapshot::TSnapshotReader& in) {
    RawGraphic graphic;
    graphic.kindByte = in.readU8();
    if (graphic.kindByte & snapshot::kGraphicReferenceFlag) {
        graphic.reference = in.readI32();
        return graphic;
    }
    graphic.sizeAt = in.position();
    graphic.data = in.readBytes(in.readI32());
    return graphic;
}

inline Record readRecord(snapshot::TSnapshotReader& in) {
    Record record;
    record.at = in.position();
    record.code = in.readU8();
    const auto layout = recordLayouts().find(record.code);
    if (layout == recordLayouts().end()) {
        throw std::runtime_error("no layout for record " + std::to_string(record.code));
    }
    for (const char field : layout->second) {
        switch (field) {
        case 'b':
            record.numbers.push_back(in.readU8());
            break;
        case 'h':
            record.numbers.push_back(in.readI16());
            break;
        case 'i':
            record.numbers.push_back(in.readI32());
            break;
        case 'f':
            record.numbers.push_back(in.readF32());
            break;
        case 'p':
        case 'r':
            for (int i = 0; i < (field == 'p' ? 2 : 4); ++i) {
                record.numbers.push_back(in.readF32());
            }
            break;
        case 's':
            record.texts.push_back(in.readString());
            break;
        case 'g':
            record.graphics.push_back(readRawGraphic(in));
            break;
        case 'n': {
            const int n = in.readI16();
            record.numbers.push_back(n);
            for (int i = 0; i < 2 * (n + 1); ++i) {
                record.numbers.push_back(in.readF32());
            }
            break;
        }
        case 'B': {
            const std::int32_t n = in.readI32();
            const std::vector<std::uint8_t> bytes = in.readBytes(n);
            record.texts.emplace_back(bytes.begin(), bytes.end());
            break;
        }
        case 'v':
            record.variable.at = in.position();
            record.variable.slotSize = in.readU8();
            record.variable.lengthOrLink = in.readU8();
            record.variable.slot = in.readBytes(record.variable.slotSize);
            break;
        case 'o':
            record.numbers.push_back(in.readU8());
            if (record.numbers.back() != 0) {
                record.graphics.push_back(readRawGraphic(in));
            }
            break;
        default:
            break;
        }
    }
    return record;
}

/// The records of page `n`, up to and including its 82.
inline std::vector<Record> readPage(snapshot::TSnapshotInput& input, std::uint16_t n) {
    input.GotoPage(n);
    snapshot::TSnapshotReader& in = input.Reader();
    std::vector<Record> records;
    do {
        records.push_back(readRecord(in));
    } while (records.back().code != snapshot::opPageEnd);
    return records;
}

inline std::vector<int> codesOf(const std::vector<Record>& records) {
    std::vector<int> codes;
    for (const Record& record : records) {
        codes.push_back(record.code);
    }
    return codes;
}

} // namespace testing_support
