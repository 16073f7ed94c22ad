#include "platform/gdi/PageImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace platform::gdi {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

/// Mappings of page images that are gone, kept for the next page of the same size: a run of
/// pages, or a preview turning them, then has its memory faulted in once. Bounded, so that a
/// run of large pages keeps no more than a few of them.
class SpareMappings {
public:
    /// The kept mapping of exactly `length` bytes given back last (its memory is the likeliest
    /// to be in the caches still), or null.
    std::byte* take(std::size_t length) {
        const std::scoped_lock lock(mutex_);
        const auto found = std::find_if(kept_.rbegin(), kept_.rend(),
                                        [&](const Kept& kept) { return kept.length == length; });
        if (found == kept_.rend()) {
            return nullptr;
        }
        std::byte* start = found->start;
        keptBytes_ -= length;
        kept_.erase(std::next(found).base());
        return start;
    }

    /// Keeps the mapping for a later page, or unmaps it when enough are kept.
    void give(std::byte* start, std::size_t length) {
        {
            const std::scoped_lock lock(mutex_);
            if (keptBytes_ + length <= kMostKeptBytes) {
                kept_.push_back({start, length});
                keptBytes_ += length;
                return;
            }
        }
        munmap(start, length);
    }

private:
    static constexpr std::size_t kMostKeptBytes = std::size_t{64} << 20;

    struct Kept {
        std::byte* start;
        std::size_t length;
    };
    std::mutex mutex_;
    std::vector<Kept> kept_;
    std::size_t keptBytes_ = 0;
};

SpareMappings& spares() {
    // Never destroyed: an image that outlives the program's static objects still gives its
    // memory back here.
    static auto* const mappings = new SpareMappings;
    return *mappings;
}

/// The pixels' own mapping, given back when the last image sharing it goes.
struct Mapping {
    std::byte* start;
    std::size_t length;

    static void release(void* info) {
        const auto* mapping = static_cast<Mapping*>(info);
        spares().give(mapping->start, mapping->length);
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
    std::byte* pixels = spares().take(length);
    if (pixels == nullptr) {
        pixels = mapOnHugePages(length);
    }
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
