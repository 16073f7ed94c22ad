// Decodes the records of a snapshot page into plain values, so that tests can assert the exact
// sequence a writer produced: codes, numbers, texts and graphic blocks as they lie in the file.
// Each record is read by its layout in the record table (snapshot/RecordTable.h).
#pragma once

#include "snapshot/RPDefine.h"
#include "snapshot/RecordTable.h"
#include "snapshot/SnapshotInput.h"
#include "snapshot/SnapshotReader.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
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
    const std::optional<snapshot::TRecordInfo> info = snapshot::findRecord(record.code);
    if (!info) {
        throw std::runtime_error("no layout for record " + std::to_string(record.code));
    }
    // Fields as the record table spells them for the file's version.
    const snapshot::TLayoutFields fields = snapshot::fieldsAt(info->layout, in.version());
    for (const char field : fields.view()) {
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
