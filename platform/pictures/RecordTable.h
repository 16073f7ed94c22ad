// The table a metafile player dispatches from: one row per record type it reads, with the
// type's code, its name in the file format, the length every record of the type must have and
// the member that handles it.
//
// The length check is the table's: a handler is called only for a record that holds the fixed
// part of its layout, so it reads its fields without testing the size again, and a record cut
// short is skipped whatever its type. Types without a row draw nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

/// A record type a player reads.
struct MetafileRecordType {
    std::uint32_t code = 0;
    /// The name the file format gives the type ("EMR_POLYGON16", "META_SAVEDC").
    std::string_view name;
    /// The bytes, from the start of the record, of the part every record of the type has.
    std::size_t fixedSize = 0;
};

/// One row: a record type and the `Player` member that plays a `Record` of it.
template <typename Player, typename Record>
struct RecordHandler {
    using Handle = void (Player::*)(const Record&);

    MetafileRecordType type;
    Handle handle = nullptr;
};

template <typename Player, typename Record, std::size_t N>
class RecordTable {
public:
    using Row = RecordHandler<Player, Record>;

    /// Orders the rows by code; a code given twice does not compile.
    consteval explicit RecordTable(std::array<Row, N> rows)
        : rows_(rows) {
        std::sort(rows_.begin(), rows_.end(),
                  [](const Row& a, const Row& b) { return a.type.code < b.type.code; });
        for (std::size_t i = 1; i < N; ++i) {
            if (rows_[i - 1].type.code == rows_[i].type.code) {
                throw "a record type has two rows";
            }
        }
    }

    /// The row of `code`, or nullptr when the player does not read that type.
    constexpr const Row* find(std::uint32_t code) const {
        const auto* row = std::lower_bound(rows_.begin(), rows_.end(), code,
                                           [](const Row& candidate, std::uint32_t wanted) {
                                               return candidate.type.code < wanted;
                                           });
        return row != rows_.end() && row->type.code == code ? row : nullptr;
    }

    /// Plays `record`, `recordSize` bytes of type `code`, on `player` when the table has a row
    /// for the type and the record holds its fixed part.
    void play(Player& player, std::uint32_t code, const Record& record,
              std::size_t recordSize) const {
        const Row* row = find(code);
        if (row != nullptr && recordSize >= row->type.fixedSize) {
            (player.*row->handle)(record);
        }
    }

    /// The types, in code order.
    constexpr std::array<MetafileRecordType, N> types() const {
        std::array<MetafileRecordType, N> types;
        std::transform(rows_.begin(), rows_.end(), types.begin(),
                       [](const Row& row) { return row.type; });
        return types;
    }

private:
    std::array<Row, N> rows_;
};

} // namespace platform
