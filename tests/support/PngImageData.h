// The image data of a PNG file: its IDAT chunks joined, and inflated by zlib, which checks the
// stream's checksum too. The PNG writer's test and its round-trip fuzz target both read files
// back through it.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

/// The inflated image data of `png`, expected to be `expectedSize` bytes; empty when a chunk is
/// cut short or the stream is damaged.
inline std::vector<std::uint8_t> inflatedPngImageData(const std::vector<std::uint8_t>& png,
                                                      std::size_t expectedSize) {
    std::vector<std::uint8_t> compressed;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                                   std::size_t{png[at + 2]} << 8 | png[at + 3];
        if (at + 12 + length > png.size()) {
            return {};
        }
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), png.begin() + static_cast<long>(at) + 8,
                              png.begin() + static_cast<long>(at + 8 + length));
        }
        at += length + 12;
    }
    std::vector<std::uint8_t> data(expectedSize + 1);
    uLongf size = data.size();
    if (uncompress(data.data(), &size, compressed.data(), compressed.size()) != Z_OK) {
        return {};
    }
    data.resize(size);
    return data;
}

} // namespace testing_support
