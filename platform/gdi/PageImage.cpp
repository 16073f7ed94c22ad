#include "platform/gdi/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::gdi {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

/// The pixels' own mapping, unmapped when the last image sharing it goes.
struct Mapping {
    std::byte* start;
    std::size_t length;

    static void release(void* info) {
        const auto* mapping = static_cast<Mapping*>(info);
        munmap(mapping->start, mapping->length);
        delete mapping;
    }
};

std::byte* alignedToHugePage(std::byte* address) {
    const auto past = reinterpret_cast<std::uintptr_t>(address) % kHugePage;
    return past == 0 ? address : address + (kHugePage - past);
}

/// `length` bytes starting on a huge page, advised to be backed by huge pages; null when
/// the system has no such mapping to give.
std::byte* mapOnHugePages(std::size_t length) {
    // Mapped with a huge page of slack, so that the part kept can start on one.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    auto* const start = static_cast<std::byte*>(mapped);
    std::byte* const kept = alignedToHugePage(start);
    std::byte* const end = start + length + kHugePage;
    if (kept > start) {
        munmap(start, static_cast<std::size_t>(kept - start));
    }
    if (end > kept + length) {
        munmap(kept + length, static_cast<std::size_t>(end - (kept + length)));
    }
    // Only a hint, and one for whole huge pages: the rest, and all of it where the system has no
    // huge pages to give, is faulted in small pages as any memory is.
    madvise(kept, length, MADV_HUGEPAGE);
    return kept;
}

} // namespace

QImage newPageImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0 || QImage::toPixelFormat(format).bitsPerPixel() != 32) {
        return QImage(width, height, format);
    }
    const auto bytesPerLine = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(height);
    if (bytes < kHugePage) {
        return QImage(width, height, format); // nothing to gain below one huge page
    }
    // The last part, short of a whole huge page, comes in small pages: a page takes no more
    // memory than its pixels.
    const auto smallPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t length = (bytes + smallPage - 1) / smallPage * smallPage;
    std::byte* const pixels = mapOnHugePages(length);
    if (pixels == nullptr) {
        return QImage(width, height, format);
    }
    auto* mapping = new Mapping{pixels, length};
    QImage image(reinterpret_cast<uchar*>(pixels), width, height,
                 static_cast<qsizetype>(bytesPerLine), format, &Mapping::release, mapping);
    if (image.isNull()) {
        Mapping::release(mapping);
        return QImage(width, height, format);
    }
    return image;
}

} // namespace platform::gdi
