// A small byte builder for snapshot files, so that tests (and benchmarks) can make exactly the
// bytes a case needs, including damaged ones, without going through the writer.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class SnapshotBytes {
public:
    std::vector<std::uint8_t> bytes;

    std::int32_t offset() const { return static_cast<std::int32_t>(bytes.size()); }

    SnapshotBytes& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    SnapshotBytes& i16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        return *this;
    }
    SnapshotBytes& i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>((u >> shift) & 0xFF));
        }
        return *this;
    }
    SnapshotBytes& f32(float v) {
        return i32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v)));
    }
    SnapshotBytes& raw(std::string_view text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    /// A text with the length prefix of version 2016 and later when `longForm` allows it.
    SnapshotBytes& text(std::string_view value, bool longForm = true) {
        if (value.size() < 192 || !longForm) {
            u8(static_cast<std::uint8_t>(value.size()));
        } else {
            const auto marked = static_cast<std::uint16_t>(value.size() + 0xC000);
            u8(static_cast<std::uint8_t>(marked >> 8));
            u8(static_cast<std::uint8_t>(marked & 0xFF));
        }
        return raw(value);
    }
    /// Overwrites an i32 written earlier (page links are patched this way).
    void patchI32(std::int32_t at, std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(at + i)] =
                static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
        }
    }
    void patchI16(std::int32_t at, std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(u & 0xFF);
        bytes[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(u >> 8);
    }
};

/// What a test snapshot's header holds; the defaults are those of a current writer.
struct HeaderSpec {
    char signature = 'Z';
    std::int16_t version = 2017;
    std::string title = "Vellumcrafter Report";
    std::int16_t pageCount = 1;
    float pageWidth = 8.5F;
    float pageHeight = 11.0F;
    std::uint8_t orientation = 0;
    std::int16_t bin = 265;
    std::uint8_t collate = 0;
    std::uint8_t duplex = 0;
    std::int16_t copies = 1;
    std::int16_t paperSize = 1;
    std::int16_t paperWidth = 0;
    std::int16_t paperLength = 0;
    std::string outputFile;

    int effectiveVersion() const {
        return signature == 'Z' ? version : signature == 'Y' ? 2009 : 1101;
    }
};

/// Builds whole snapshots: a header, then pages whose links are patched as a writer does.
class SnapshotFileBuilder {
public:
    explicit SnapshotFileBuilder(HeaderSpec header = {})
        : header_(std::move(header)) {
        const int version = header_.effectiveVersion();
        out.u8(static_cast<std::uint8_t>(header_.signature));
        if (header_.signature == 'Z') {
            out.i16(header_.version);
        }
        if (version >= 2010) {
            out.text(header_.title, version >= 2016);
        }
        pageCountAt_ = out.offset();
        out.i16(header_.pageCount).i16(1).i16(9999);
        out.f32(header_.pageWidth).f32(header_.pageHeight);
        out.f32(0).f32(0).f32(0).f32(0);
        out.u8(header_.orientation);
        if (version >= 2000) {
            out.i16(header_.bin).u8(header_.collate).u8(header_.duplex);
        }
        out.i16(header_.copies)
            .i16(header_.paperSize)
            .i16(header_.paperWidth)
            .i16(header_.paperLength);
        out.text(header_.outputFile, version >= 2016);
        firstPage = out.offset();
    }

    /// Starts a page record (and ends the page before it with record 82 unless told not to).
    SnapshotFileBuilder& page(float width = 8.5F, float height = 11.0F) {
        const std::int32_t at = out.offset();
        if (!pages.empty()) {
            out.patchI32(pages.back() + 5, at);
        }
        out.u8(80).i32(pages.empty() ? 0 : pages.back()).i32(0);
        out.i16(static_cast<std::int16_t>(pages.size() + 1));
        if (header_.effectiveVersion() >= 2000) {
            out.f32(width).f32(height);
        } else {
            out.u8(0);
        }
        pages.push_back(at);
        return *this;
    }
    SnapshotFileBuilder& endPage() {
        out.u8(82);
        return *this;
    }
    /// Pages with nothing on them but their end record.
    SnapshotFileBuilder& emptyPages(int count) {
        for (int i = 0; i < count; ++i) {
            page().endPage();
        }
        return *this;
    }
    std::vector<std::uint8_t> finish(bool patchCount = true) {
        if (patchCount) {
            out.patchI16(pageCountAt_, static_cast<std::int16_t>(pages.size()));
        }
        return out.bytes;
    }

    SnapshotBytes out;
    std::vector<std::int32_t> pages;
    std::int32_t firstPage = 0;

private:
    HeaderSpec header_;
    std::int32_t pageCountAt_ = 0;
};

} // namespace testing_support
