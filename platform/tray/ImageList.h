// A list of pictures of one size, as the tray icon animates through them.
#pragma once

#include <QIcon>
#include <QString>

#include <vector>

namespace platform {

class TImageList {
public:
    TImageList() = default;
    explicit TImageList(std::vector<QIcon> pictures)
        : pictures_(std::move(pictures)) {}

    /// The pictures at the paths `pattern` gives with `%1` replaced by 0, 1, ... `count` - 1,
    /// each number padded with zeros to `digits` places (Qt resource paths work).
    static TImageList fromFiles(const QString& pattern, int count, int digits);

    int Count() const { return static_cast<int>(pictures_.size()); }
    /// The picture at `index`, or a null icon when there is none.
    QIcon picture(int index) const;

private:
    std::vector<QIcon> pictures_;
};

} // namespace platform
