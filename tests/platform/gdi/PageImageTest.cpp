// Page bitmaps on memory of their own: they must behave as any image of their size.
#include "platform/gdi/PageImage.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using platform::gdi::newPageImage;

struct SizeCase {
    int width;
    int height;
    QImage::Format format;
};

class PageImageSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PageImageSizes, IsAWholeWritableImageThatOutlivesItsFirstOwner) {
    const SizeCase& c = GetParam();
    QImage page = newPageImage(c.width, c.height, c.format);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(c.width, c.height));
    EXPECT_EQ(page.format(), c.format);
    {
        QPainter painter(&page);
        painter.fillRect(page.rect(), Qt::white);
        painter.fillRect(QRect(c.width - 3, c.height - 2, 3, 2), Qt::red); // the last pixels
    }
    // A copy shares the pixels; it keeps them readable after the first image is gone, and
    // writing to it leaves the other alone.
    QImage copy = page;
    QImage kept = page;
    page = QImage();
    EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(copy.pixel(c.width - 1, c.height - 1), qRgb(255, 0, 0));
    copy.setPixel(0, 0, qRgb(0, 0, 255));
    EXPECT_EQ(kept.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(copy.pixel(0, 0), qRgb(0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageImageSizes,
    ::testing::Values(SizeCase{816, 1056, QImage::Format_RGB32},   // a letter page at 96 dpi
                      SizeCase{2550, 3301, QImage::Format_RGB32},  // at 300 dpi, a row beyond
                      SizeCase{1023, 1025, QImage::Format_ARGB32}, // just past one huge page
                      SizeCase{40, 30, QImage::Format_RGB32},      // well below one
                      SizeCase{816, 1056, QImage::Format_RGB16})); // not 32-bit pixels

// A run of pages paints each on the memory of the page before, already faulted in.
TEST(PageImage, TakesTheMemoryOfAPageOfTheSameSizeThatIsGone) {
    QImage first = newPageImage(816, 1056);
    first.fill(Qt::red);
    const uchar* memory = first.constBits();
    first = QImage();
    QImage second = newPageImage(816, 1056);
    EXPECT_EQ(second.constBits(), memory);
    second.fill(Qt::white);
    EXPECT_EQ(second.pixel(815, 1055), qRgb(255, 255, 255));
    EXPECT_NE(newPageImage(816, 1056).constBits(), memory); // not while the second holds it
}

} // namespace
