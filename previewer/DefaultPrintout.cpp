#include "previewer/DefaultPrintout.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Resources.h"

#include <zlib.h>

namespace previewer {

namespace {

constexpr std::uint32_t kModeCompressed = 1;

/// Inflates a whole zlib stream into `out` at its position. What was decoded before a failure
/// stays in `out`; the result says whether the stream decoded to its end.
bool inflateInto(std::span<const std::uint8_t> compressed, platform::TMemoryStream& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    std::uint8_t chunk[16 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = sizeof chunk - z.avail_out;
        out.write(chunk, produced);
        if (status == Z_BUF_ERROR && z.avail_in == 0) {
            break; // input ended before the stream did
        }
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

} // namespace

std::unique_ptr<platform::TMemoryStream>
BuildDefaultPrintout(std::optional<std::span<const std::uint8_t>> resource) {
    if (!resource) {
        platform::showMessage(std::string(kMsgResourceMissing), platform::MessageKind::Information,
                              platform::MessageButtons::Ok);
        return nullptr;
    }
    const std::span<const std::uint8_t> bytes = *resource;
    if (bytes.size() % 4 != 0) {
        platform::showMessage(std::string(kMsgResourcePadding), platform::MessageKind::Information,
                              platform::MessageButtons::Cancel);
    }

    auto printout = std::make_unique<platform::TMemoryStream>();
    if (bytes.size() < 4) {
        return printout; // no mode word: nothing to show, the preview reports the empty snapshot
    }
    const std::uint32_t mode =
        bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
    const std::span<const std::uint8_t> payload = bytes.subspan(4);

    if (mode == kModeCompressed) {
        if (!inflateInto(payload, *printout)) {
            // A bare deflate stream lacks the zlib header: give it one and decode again. This
            // second attempt may only fail at the missing trailer, after all data was decoded.
            std::vector<std::uint8_t> withHeader{0x78, 0x9C};
            withHeader.insert(withHeader.end(), payload.begin(), payload.end());
            printout->clear();
            inflateInto(withHeader, *printout);
        }
    } else {
        printout->write(payload.data(), payload.size());
    }
    printout->seek(0);
    return printout;
}

std::unique_ptr<platform::TMemoryStream> BuildDefaultPrintout() {
    return BuildDefaultPrintout(
        platform::FindResource(kDefaultPrintoutResource, platform::RT_RCDATA));
}

} // namespace previewer
