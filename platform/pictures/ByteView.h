// A read-only window on outside bytes with little-endian reads that never leave the window.
//
// Picture data comes from files and snapshots we do not trust, so every read is checked against
// the bytes that hold it: a read that would cross the end yields 0 and callers test contains()
// before they rely on a field. Sub-views keep the same rule for records inside a file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class ByteView {
public:
    ByteView() = default;
    explicit ByteView(std::span<const std::uint8_t> bytes)
        : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::span<const std::uint8_t> span() const { return bytes_; }

    /// True when `count` bytes from `offset` lie inside the view (no overflow on huge values).
    bool contains(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    /// The bytes from `offset` on, `count` of them, or an empty view when they do not fit.
    ByteView sub(std::size_t offset, std::size_t count) const {
        return contains(offset, count) ? ByteView(bytes_.subspan(offset, count)) : ByteView();
    }
    /// The bytes from `offset` to the end (empty when `offset` is past it).
    ByteView from(std::size_t offset) const {
        return offset <= bytes_.size() ? ByteView(bytes_.subspan(offset)) : ByteView();
    }

    std::uint8_t u8(std::size_t offset) const {
        return offset < bytes_.size() ? bytes_[offset] : 0;
    }
    std::uint16_t u16(std::size_t offset) const {
        if (!contains(offset, 2)) {
            return 0;
        }
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        if (!contains(offset, 4)) {
            return 0;
        }
        return static_cast<std::uint32_t>(bytes_[offset]) |
               (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
    }
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    float f32(std::size_t offset) const { return std::bit_cast<float>(u32(offset)); }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace platform
