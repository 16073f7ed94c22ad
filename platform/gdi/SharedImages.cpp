/*
 * Gives equal pictures one identity: sharedImage() hands each image to a single ImageMemory, which
 * finds an earlier equal one by content hash or stores the newcomer within a byte budget.
 */
#include "platform/gdi/SharedImages.h"

#include <QHash>

#include <mutex>
#include <unordered_map>

namespace platform::gdi {

namespace {

// Pixels remembered before the memory starts again empty.
constexpr qsizetype kMaxRememberedBytes = 64 * 1024 * 1024;

class ImageMemory {
public:
    QImage shared(const QImage& image) {
        if (image.isNull()) {
            return image;
        }
        const std::size_t key =
            qHashBits(image.constBits(), std::size_t(image.sizeInBytes()),
                      qHash(image.width()) ^ qHash(image.height()) ^ qHash(int(image.format())));
        const std::lock_guard guard(lock_);
        const auto [first, last] = images_.equal_range(key);
        for (auto it = first; it != last; ++it) {
            // The hash only picks candidates; this comparison decides, so a collision cannot
            // return a different picture.
            if (it->second == image) {
                return it->second;
            }
        }
        // Images already handed out stay valid after the clearing, as QImage counts references.
        // One that exceeds the limit alone also empties the map and is returned without being
        // stored.
        if (bytes_ + image.sizeInBytes() > kMaxRememberedBytes) {
            images_.clear();
            bytes_ = 0;
        }
        if (image.sizeInBytes() <= kMaxRememberedBytes) {
            images_.emplace(key, image);
            bytes_ += image.sizeInBytes();
        }
        return image;
    }

private:
    std::mutex lock_;
    std::unordered_multimap<std::size_t, QImage> images_;
    qsizetype bytes_ = 0;
};

} // namespace

QImage sharedImage(const QImage& image) {
    // Never destroyed: its images must not outlive the toolkit at exit.
    static ImageMemory& memory = *new ImageMemory;
    return memory.shared(image);
}

} // namespace platform::gdi
