// Continuous pages: off as the window starts, turned on from the page menu; the page fields
// follow the page at the middle of the view, the page commands scroll to their page, only the
// pages in view and the one below them are drawn, and find marks the match on its own page.
#include "previewer/ContinuousView.h"
#include "tests/previewer/ViewerFeaturesFixture.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace previewer_tests {
namespace {

using previewer::kContinuousPageGap;
using previewer::TContinuousView;

/// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    void watch(QWidget* widget) { widget->installEventFilter(this); }
    int paints(const QWidget* widget) const {
        const auto found = paints_.find(widget);
        return found == paints_.end() ? 0 : found->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_[watched];
        }
        return false;
    }

private:
    std::map<const QObject*, int> paints_;
};

class ContinuousPagesTest : public ViewerFeaturesTest {
protected:
    /// The window on a document of `pages` empty pages, continuous pages on, at `zoom` or, by
    /// default, at the zoom at which a page takes about 0.7 of the view's height (the window
    /// is maximized only where a window manager runs).
    TContinuousView& startContinuous(int pages, double zoom = 0) {
        start({snapshotFile("pages.VFP", pages)});
        if (zoom == 0) {
            const double pageHeight = form->FilePreview1.ScreenYDPI() * 11.0;
            zoom = 70.0 * form->ScrollBox1->viewport()->height() / pageHeight;
        }
        form->FilePreview1.SetZoomFactor(zoom);
        features().ActionContinuousPages->trigger();
        EXPECT_TRUE(form->ContinuousPages());
        return view();
    }
    /// Pages higher than the view by half: the scroll box beneath has a vertical bar, too.
    void zoomToTallPages() const {
        const double pageHeight = form->FilePreview1.ScreenYDPI() * 11.0;
        form->FilePreview1.SetZoomFactor(150.0 * form->ScrollBox1->viewport()->height() /
                                         pageHeight);
    }
    TContinuousView& view() const { return *form->ContinuousView; }
    QScrollBar& bar() const { return *view().verticalScrollBar(); }
    /// Puts the middle of the view at height `y` of the page column.
    void putMiddleAt(int y) const { bar().setValue(y - view().viewport()->height() / 2); }
    QString label(int page) const {
        return QStringLiteral("Page %1 of %2")
            .arg(page)
            .arg(form->FilePreview1.SnapshotHeader().pageCount);
    }
};

/// A table of cases on the window in continuous pages.
template <typename Case>
class ContinuousPagesCases : public ContinuousPagesTest,
                             public ::testing::WithParamInterface<Case> {};

/// A case names itself in messages (instead of showing its bytes).
template <typename Case>
requires requires(const Case& c) {
    std::string_view(c.name);
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

TEST_F(ContinuousPagesTest, IsOffUntilTurnedOnFromThePageMenu) {
    start({snapshotFile("pages.VFP", 3)});
    EXPECT_FALSE(form->ContinuousPages());
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(&form->PageView(), form->ScrollBox1);
    EXPECT_FALSE(features().ActionContinuousPages->isChecked());
    EXPECT_EQ(features().ActionContinuousPages->text(), previewer::kContinuousPagesCaption);
    EXPECT_TRUE(features().ActionContinuousPages->isCheckable());

    features().ActionContinuousPages->trigger();
    EXPECT_TRUE(form->ContinuousPages());
    EXPECT_TRUE(view().isVisible());
    EXPECT_EQ(&form->PageView(), &view());
    // It covers the scroll box, which keeps its size for the fits.
    EXPECT_EQ(view().geometry(), form->ScrollBox1->rect());

    features().ActionContinuousPages->trigger();
    EXPECT_FALSE(form->ContinuousPages());
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(&form->PageView(), form->ScrollBox1);
}

struct MiddleCase {
    const char* name;
    int page;   // the middle of the view is put on this page's top...
    int offset; // ...moved by this many pixels (negative: into the gap above it)
    int shown;  // the page the fields then show
};

using PageLabelTest = ContinuousPagesCases<MiddleCase>;

TEST_P(PageLabelTest, FollowsThePageAtTheMiddleOfTheView) {
    const MiddleCase& c = GetParam();
    startContinuous(20);
    const previewer::TPageColumn& column = view().column();
    ASSERT_GT(column.pageHeight, 0);
    const int offset = c.offset == -1000 ? column.pageHeight - 1 : c.offset;
    putMiddleAt(column.top(c.page) + offset);
    EXPECT_EQ(view().middlePage(), c.shown);
    EXPECT_EQ(shownPage(), c.shown);
    EXPECT_EQ(form->PageEdit->text(), QString::number(c.shown));
    EXPECT_EQ(form->PageLabel->text(), label(c.shown));
}

INSTANTIATE_TEST_SUITE_P(ScrollPositions, PageLabelTest,
                         ::testing::Values(MiddleCase{"TopOfPageFive", 5, 0, 5},
                                           MiddleCase{"MiddleOfPageFive", 5, 100, 5},
                                           MiddleCase{"LastRowOfPageFive", 5, -1000, 5},
                                           MiddleCase{"GapBelowPageFive", 6, -1, 5},
                                           MiddleCase{"TopOfPageSix", 6, 0, 6},
                                           MiddleCase{"LastPage", 20, 10, 20},
                                           MiddleCase{"BackToPageTwo", 2, 1, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ContinuousPagesTest, OnlyThePagesInViewAndTheOneBelowAreDrawnAndKept) {
    startContinuous(20);
    const previewer::TPageColumn& column = view().column();
    const int viewHeight = view().viewport()->height();
    struct Step {
        int top; // page column height at the top of the view
        std::vector<int> kept;
    };
    // The page is lower than the view and higher than half of it: two or three pages show at
    // a time.
    ASSERT_LT(column.pitch(), viewHeight);
    ASSERT_GT(2 * column.pitch(), viewHeight);
    const auto pagesFrom = [&](int top) {
        std::vector<int> pages;
        const int last = std::min(column.pageCount, column.pageAt(top + viewHeight - 1) + 1);
        for (int page = column.pageAt(top); page <= last; ++page) {
            pages.push_back(page);
        }
        return pages;
    };
    const std::vector<int> tops = {0, column.top(2), column.top(10) + 5, column.top(3),
                                   bar().maximum()};
    for (const int top : tops) {
        SCOPED_TRACE(top);
        bar().setValue(top);
        const int playedBefore = view().pagesPlayed();
        const std::vector<int> keptBefore = view().keptPages();
        view().prepareVisiblePages();
        const std::vector<int> expected = pagesFrom(bar().value());
        // The page below the view follows once the window's messages run.
        QTRY_COMPARE(view().keptPages(), expected);
        // Only pages not kept already are played, and the shown page comes from the preview.
        int fresh = 0;
        for (const int page : expected) {
            if (std::ranges::find(keptBefore, page) == keptBefore.end() && page != shownPage()) {
                ++fresh;
            }
        }
        EXPECT_EQ(view().pagesPlayed() - playedBefore, fresh);
        // Painting again draws nothing new.
        view().prepareVisiblePages();
        EXPECT_EQ(view().pagesPlayed() - playedBefore, fresh);
    }
}

TEST_F(ContinuousPagesTest, ATenThousandPageDocumentDrawsOnlyWhatShows) {
    startContinuous(10000);
    view().prepareVisiblePages();
    QCoreApplication::processEvents();
    EXPECT_LE(view().keptPages().size(), 4U);
    EXPECT_LE(view().pagesPlayed(), 3);
    enter(form->PageEdit, "9000");
    view().prepareVisiblePages();
    QCoreApplication::processEvents();
    EXPECT_EQ(view().middlePage(), 9000);
    EXPECT_LE(view().keptPages().size(), 4U);
    EXPECT_EQ(view().keptPages().front(), 8999);
    EXPECT_LE(view().pagesPlayed(), 6);
}

TEST_F(ContinuousPagesTest, OpeningDrawsThePreviewsPageFirstAndThePageBelowWhenIdle) {
    startContinuous(20);
    zoomToTallPages();
    const int playedBefore = view().pagesPlayed();
    form->OpenDocument(snapshotFile("next.VFP", 20));
    // Nothing is drawn for the view before its first screen is painted...
    EXPECT_TRUE(view().keptPages().empty());
    view().viewport()->repaint();
    // ...which shows the page the preview has just drawn, without playing it again...
    EXPECT_EQ(view().keptPages(), std::vector<int>{1});
    EXPECT_EQ(view().pagesPlayed(), playedBefore);
    // ...and the page below follows once the window's messages run.
    QTRY_COMPARE(view().keptPages(), (std::vector<int>{1, 2}));
    EXPECT_EQ(view().pagesPlayed(), playedBefore + 1);
}

TEST_F(ContinuousPagesTest, PaintingTheViewLeavesOutTheScrollBoxBeneath) {
    startContinuous(20);
    zoomToTallPages();
    form->OpenDocument(snapshotFile("next.VFP", 20));
    QScrollArea& box = *form->ScrollBox1;
    ASSERT_TRUE(box.verticalScrollBar()->isVisible());
    PaintCounter counter;
    const std::vector<QWidget*> beneath = {form->FilePreview1.Picture(), box.viewport(),
                                           box.verticalScrollBar(), box.horizontalScrollBar()};
    for (QWidget* widget : beneath) {
        counter.watch(widget);
    }
    counter.watch(view().viewport());
    view().viewport()->repaint();
    EXPECT_EQ(counter.paints(view().viewport()), 1);
    for (const QWidget* widget : beneath) {
        SCOPED_TRACE(widget->metaObject()->className());
        EXPECT_EQ(counter.paints(widget), 0);
    }
}

TEST_F(ContinuousPagesTest, TheScrollBoxBarsStayBeneathTheView) {
    startContinuous(20);
    zoomToTallPages();
    QScrollArea& box = *form->ScrollBox1;
    // Each of these has the scroll box lay out its bars again, which raises them.
    const auto nothing = [] {
    };
    const auto openAnother = [&] {
        form->OpenDocument(snapshotFile("next.VFP", 20));
    };
    const auto zoomIn = [&] {
        form->FilePreview1.SetZoomFactor(200);
    };
    const auto shrink = [&] {
        form->resize(form->size() - QSize(40, 30));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"turned on", nothing},
        {"another document", openAnother},
        {"zoomed in", zoomIn},
        {"window resized", shrink},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        QCoreApplication::processEvents();
        for (QScrollBar* bar : {view().verticalScrollBar(), view().horizontalScrollBar()}) {
            if (!bar->isVisible()) {
                continue;
            }
            // What the mouse meets over the view's bar is that bar.
            EXPECT_EQ(box.childAt(bar->mapTo(&box, bar->rect().center())), bar);
        }
    }
}

enum class Command { PageField, Next, Prev, End, Home, PageDown, Thumbnail, Space };

struct CommandCase {
    const char* name;
    int from;
    Command command;
    int page; // the page at the middle of the view and in the fields afterwards
};

using PageCommandTest = ContinuousPagesCases<CommandCase>;

TEST_P(PageCommandTest, ScrollsToItsPage) {
    const CommandCase& c = GetParam();
    startContinuous(30);
    enter(form->PageEdit, QString::number(c.from));
    ASSERT_EQ(view().middlePage(), c.from);
    const int startPosition = bar().value();
    form->FocusPage();
    switch (c.command) {
    case Command::PageField:
        enter(form->PageEdit, QString::number(c.page));
        break;
    case Command::Next:
        QTest::mouseClick(form->SBNextPage, Qt::LeftButton);
        break;
    case Command::Prev:
        QTest::mouseClick(form->SBPrevPage, Qt::LeftButton);
        break;
    case Command::End:
        QTest::keyClick(form.get(), Qt::Key_End);
        break;
    case Command::Home:
        QTest::keyClick(form.get(), Qt::Key_Home);
        break;
    case Command::PageDown:
        QTest::keyClick(form.get(), Qt::Key_PageDown);
        QTest::keyClick(form.get(), Qt::Key_PageDown);
        break;
    case Command::Space:
        QTest::keyClick(form.get(), Qt::Key_Space);
        QTest::keyClick(form.get(), Qt::Key_Space);
        break;
    case Command::Thumbnail:
        features().Thumbnails->OnPageClicked(c.page);
        break;
    }
    int page = c.page;
    if (c.command == Command::PageDown || c.command == Command::Space) {
        // Two screens on from the first page's place, wherever that leaves the middle.
        page =
            view().column().pageAt(std::min(bar().maximum(), startPosition + 2 * view().height()) +
                                   view().viewport()->height() / 2);
        EXPECT_GE(page, c.page);
    }
    EXPECT_EQ(view().middlePage(), page);
    EXPECT_EQ(shownPage(), page);
    EXPECT_EQ(form->PageLabel->text(), label(page));
    // The page is in view.
    EXPECT_TRUE(view().viewport()->rect().intersects(view().pageRect(page)));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PageCommandTest,
    ::testing::Values(CommandCase{"PageField", 1, Command::PageField, 17},
                      CommandCase{"Next", 4, Command::Next, 5},
                      CommandCase{"Prev", 4, Command::Prev, 3},
                      CommandCase{"NextOnLastPage", 30, Command::Next, 30},
                      CommandCase{"End", 2, Command::End, 30},
                      CommandCase{"Home", 12, Command::Home, 1},
                      // Two screens are more than two pages.
                      CommandCase{"PageDownMovesThroughTheDocument", 1, Command::PageDown, 3},
                      CommandCase{"SpaceMovesThroughTheDocument", 1, Command::Space, 3},
                      CommandCase{"Thumbnail", 2, Command::Thumbnail, 25}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ContinuousPagesTest, ZoomKeepsThePageAtTheMiddle) {
    startContinuous(12, 50);
    enter(form->PageEdit, "7");
    const int heightBefore = view().column().pageHeight;
    for (const double zoom : {100.0, 25.0, 150.0}) {
        SCOPED_TRACE(zoom);
        form->ZoomEdit->setFocus();
        enter(form->ZoomEdit, QString::number(zoom));
        EXPECT_EQ(view().middlePage(), 7);
        EXPECT_EQ(shownPage(), 7);
    }
    EXPECT_NEAR(view().column().pageHeight, heightBefore * 3, 2);
    // The fits measure the scroll box the view covers.
    QTest::mouseClick(form->SBZoomPageWidth, Qt::LeftButton);
    EXPECT_EQ(view().middlePage(), 7);
    EXPECT_EQ(view().horizontalScrollBar()->maximum(), 0);
}

TEST_F(ContinuousPagesTest, AtTheTopOfTheDocumentTheViewStaysAtTheTop) {
    // Opened with the option on: the window fits the page to its width as it opens.
    std::filesystem::create_directories(settingsFile().parent_path());
    std::ofstream(settingsFile()) << "[Options]\n" << previewer::kContinuousPagesKey << "=1\n";
    start({snapshotFile("pages.VFP", 12)});
    ASSERT_TRUE(form->ContinuousPages());
    ASSERT_NE(form->FilePreview1.ZoomFactor(), 100);
    const auto atTop = [this] {
        EXPECT_EQ(bar().value(), 0);
        EXPECT_EQ(view().pageRect(1).top(), kContinuousPageGap);
        EXPECT_EQ(shownPage(), 1);
    };
    {
        SCOPED_TRACE("opened");
        atTop();
    }
    for (const double zoom : {200.0, 150.0, 60.0, 180.0}) {
        SCOPED_TRACE(zoom);
        form->FilePreview1.SetZoomFactor(zoom);
        atTop();
    }
}

TEST_F(ContinuousPagesTest, FindMarksTheMatchOnItsOwnPage) {
    start({textFile("claim.VFP", {{"one"}, {"two"}, {"three"}, {"needle"}, {"five"}})});
    form->FilePreview1.SetZoomFactor(50);
    features().ActionContinuousPages->trigger();
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    findBar().FindEdit->setText("needle");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(!findBar().searching());
    ASSERT_EQ(shownPage(), 4);
    ASSERT_NE(findBar().highlight(), nullptr);
    QWidget* layer = findBar().highlight()->parentWidget();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->parentWidget(), view().viewport());
    EXPECT_EQ(layer->geometry(), view().pageRect(4));
    // The mark is where the word's ink is on the page's own bitmap.
    view().prepareVisiblePages();
    const QRect ink = inkBox(form->FilePreview1.PageBitmap());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(findBar().highlight()->geometry().adjusted(-2, -2, 2, 2).contains(ink));
    EXPECT_TRUE(view().viewport()->rect().contains(
        findBar().highlight()->geometry().translated(layer->pos()).center()));
}

TEST_F(ContinuousPagesTest, CopyPageCopiesThePageAtTheMiddle) {
    startContinuous(6);
    putMiddleAt(view().column().top(4) + 10);
    ASSERT_EQ(shownPage(), 4);
    features().ActionCopyPage->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), form->FilePreview1.PageBitmap().size());
}

} // namespace
} // namespace previewer_tests
