/*
 * Recognises a metafile by its header, trying the enhanced form before the Windows one, and keeps
 * a copy of the raw bytes. Each draw parses the header again from that copy and passes both to the
 * matching player.
 */
#include "platform/pictures/Metafile.h"

#include "platform/pictures/EmfPlayer.h"
#include "platform/pictures/WmfPlayer.h"

namespace platform {

void TMetafile::load(std::span<const std::uint8_t> bytes) {
    const ByteView view(bytes);
    if (const auto emf = readEmfHeader(view)) {
        format_ = Format::Enhanced;
        size_ = emf->naturalSize();
    } else if (const auto wmf = readWmfHeader(view)) {
        format_ = Format::Windows;
        size_ = wmf->naturalSize;
    } else {
        // With no format empty() is true, so a failed load over an earlier picture leaves nothing
        // to draw.
        format_ = Format::None;
        bytes_.clear();
        throw EInvalidGraphic("Metafile is not valid");
    }
    bytes_.assign(bytes.begin(), bytes.end());
}

void TMetafile::stretchDraw(gdi::Surface& surface, const gdi::Rect& dest) const {
    const ByteView view(bytes_);
    if (format_ == Format::Enhanced) {
        if (const auto emf = readEmfHeader(view)) {
            playEmf(surface, view, *emf, dest);
        }
    } else if (format_ == Format::Windows) {
        if (const auto wmf = readWmfHeader(view)) {
            playWmf(surface, view, *wmf, dest);
        }
    }
}

} // namespace platform
