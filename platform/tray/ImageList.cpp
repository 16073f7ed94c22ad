/*
 * Loads numbered picture files into a list and hands them out by index with a bounds check.
 */
#include "platform/tray/ImageList.h"

#include <QPixmap>

namespace platform {

TImageList TImageList::fromFiles(const QString& pattern, int count, int digits) {
    std::vector<QIcon> pictures;
    pictures.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // With 3 digits, number 7 becomes "007". An unloadable file still takes its place as a
        // null icon, so indexes match file numbers.
        pictures.emplace_back(QPixmap(pattern.arg(i, digits, 10, QLatin1Char('0'))));
    }
    return TImageList(std::move(pictures));
}

QIcon TImageList::picture(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return pictures_[static_cast<std::size_t>(index)];
}

} // namespace platform
