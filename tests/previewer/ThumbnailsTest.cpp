// The thumbnail panel: shown and hidden by F4, pictures drawn only where they show, a click
// going to its page, the page on display marked.
#include "tests/previewer/ViewerFeaturesFixture.h"

namespace previewer_tests {
namespace {

TEST_F(ViewerFeaturesTest, ThumbnailsShowThePagesAndAClickGoesThere) {
    start({textFile("claim.VFP", {{"one"}, {"two"}, {"three"}, {"four"}})});
    previewer::TThumbnailPanel& panel = *features().Thumbnails;
    EXPECT_FALSE(panel.isVisible());
    const auto pageLeft = [this] {
        return form->ScrollBox1->mapTo(form.get(), QPoint(0, 0)).x();
    };
    ASSERT_EQ(pageLeft(), 0);

    QTest::keyClick(form.get(), Qt::Key_F4);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_TRUE(features().ActionThumbnails->isChecked());
    // Left of the page, which moves aside for it.
    QTRY_VERIFY(pageLeft() >= panel.mapTo(form.get(), QPoint(panel.width(), 0)).x());
    // The third page is the one looked at below.
    QTRY_VERIFY(panel.rendered(1) && panel.rendered(2) && panel.rendered(3));
    EXPECT_EQ(panel.currentIndex().row(), 0);

    // A picture is the page: white paper in a black frame with the page's ink on it.
    const QImage picture =
        panel.model().data(panel.model().index(2), Qt::DecorationRole).value<QImage>();
    ASSERT_FALSE(picture.isNull());
    EXPECT_LE(picture.width(), previewer::kThumbnailWidth);
    EXPECT_LE(picture.height(), previewer::kThumbnailHeight);
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 4), QColor(Qt::white));

    const QRect third = panel.visualRect(panel.model().index(2));
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(shownPage(), 3);
    EXPECT_EQ(form->PageEdit->text(), "3");
    QTest::mouseClick(form->SBNextPage, Qt::LeftButton);
    EXPECT_EQ(panel.currentIndex().row(), 3);

    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_FALSE(panel.isVisible());
    QTRY_COMPARE(pageLeft(), 0);
}

TEST_F(ViewerFeaturesTest, OnlyThePicturesInViewAreDrawn) {
    start({snapshotFile("huge.VFP", 10000)});
    previewer::TThumbnailPanel& panel = *features().Thumbnails;
    // Hidden, the panel draws nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.rendered(1));

    QTest::keyClick(form.get(), Qt::Key_F4);
    QTRY_VERIFY(panel.rendered(1));
    QTRY_VERIFY(!panel.pending());
    EXPECT_FALSE(panel.rendered(9000));
    EXPECT_FALSE(panel.rendered(100));

    form->PageEdit->setFocus();
    enter(form->PageEdit, "9000");
    ASSERT_EQ(shownPage(), 9000);
    EXPECT_EQ(panel.currentIndex().row(), 8999);
    QTRY_VERIFY(panel.rendered(9000));
    EXPECT_FALSE(panel.rendered(100));
}

} // namespace
} // namespace previewer_tests
