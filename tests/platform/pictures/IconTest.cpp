// ICO images: the largest picture of the file is chosen and drawn with its transparency.
#include "platform/pictures/Icon.h"

#include "tests/platform/pictures/PictureTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace pictures_test;

// Encodes through Qt's ICO writer into memory. joinIcons relies on the layout of a one-picture
// icon file: a 6-byte header, one 16-byte directory entry, then the picture data.
Bytes icoOf(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "ICO"));
    return Bytes(data.begin(), data.end());
}

/// Joins single-picture icon files into one file listing them in the given order.
Bytes joinIcons(const std::vector<Bytes>& icons) {
    ByteWriter w;
    w.u16(0).u16(1).u16(static_cast<unsigned>(icons.size()));
    // Picture data starts after the header and all directory entries, so two icons put the first
    // picture at 6 + 2 × 16 = 38.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * icons.size());
    Bytes data;
    for (const Bytes& icon : icons) {
        // The only directory entry starts at byte 6; its little-endian data size is at 6 + 8 = 14
        // and its data offset at 6 + 12 = 18.
        const std::uint32_t size = icon[14] | (icon[15] << 8) | (icon[16] << 16) |
                                   (static_cast<std::uint32_t>(icon[17]) << 24);
        const std::uint32_t from = icon[18] | (icon[19] << 8) | (icon[20] << 16) |
                                   (static_cast<std::uint32_t>(icon[21]) << 24);
        // The first 12 entry bytes (dimensions, depth, size) stay valid; only the offset changes,
        // because the data moves in the joined file.
        w.raw(Bytes(icon.begin() + 6, icon.begin() + 18)).u32(offset);
        data.insert(data.end(), icon.begin() + from, icon.begin() + from + size);
        offset += size;
    }
    w.raw(data);
    return w.bytes;
}

TEST(Icon, PicksTheLargestPictureAndKeepsItsTransparency) {
    ensureGuiApplication();
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(0xFF0000FF);
    QImage large(32, 32, QImage::Format_ARGB32);
    large.fill(0xFFFF0000);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 8; ++x) {
            large.setPixel(x, y, 0x00000000); // a transparent left band
        }
    }
    // The large picture comes second, so a reader that simply took the first entry would fail the
    // size checks.
    const Bytes file = joinIcons({icoOf(small), icoOf(large)});

    platform::TIcon icon;
    icon.loadFromBytes(file);
    EXPECT_EQ(icon.width(), 32);
    EXPECT_EQ(icon.height(), 32);

    platform::gdi::RasterSurface surface(64, 64);
    icon.draw(surface, 10, 10);
    // Drawn at (10, 10), the icon covers pixels 10 to 41. (30, 30) is icon pixel (20, 20), (12,
    // 30) lies in column 2 of the transparent band, and (45, 45) is outside.
    EXPECT_EQ(surface.getPixel({30, 30}), kRed);
    EXPECT_EQ(surface.getPixel({12, 30}), kWhite);
    EXPECT_EQ(surface.getPixel({45, 45}), kWhite);
}

TEST(Icon, RejectsWhatIsNoIcon) {
    const Bytes cursor{0, 0, 2, 0, 0, 0};
    // The second input announces one picture but ends before its directory entry; the cursor
    // differs from an icon in its type word, 2 instead of 1.
    for (const Bytes& bytes : {Bytes{}, Bytes{0, 0, 1, 0, 1, 0}, cursor, Bytes{'B', 'M', 0, 0}}) {
        platform::TIcon icon;
        EXPECT_THROW(icon.loadFromBytes(bytes), platform::EInvalidGraphic);
        EXPECT_TRUE(icon.empty());
    }
}

} // namespace
