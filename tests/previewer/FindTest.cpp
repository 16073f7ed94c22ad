// Find: the find bar, matches across pages marked where their text is drawn, the search that
// runs between the window's messages, and what a second search reuses.
#include "previewer/FindHitList.h"
#include "previewer/GlyphBoxes.h"
#include "tests/previewer/ViewerFeaturesFixture.h"
#include "tests/snapshot/FiledSnapshot.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace previewer_tests {
namespace {

TEST_F(ViewerFeaturesTest, TheFindBarOpensAtTheBottomAndClosesWithEscape) {
    start({textFile("claim.VFP", {{"Claim summary"}})});
    EXPECT_FALSE(findBar().isVisible());
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(findBar().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), findBar().FindEdit);
    // Both values are in the form's coordinates: the scroll box is mapped to the form, and its top
    // plus its height is the lowest place it reaches. The bar has to start there or below.
    EXPECT_GE(findBar().y(),
              form->ScrollBox1->mapTo(form.get(), QPoint(0, 0)).y() + form->ScrollBox1->height());
    EXPECT_EQ(findBar().FindNext->text(), "Next");
    EXPECT_EQ(findBar().FindPrevious->text(), "Previous");
    EXPECT_EQ(findBar().MatchCase->text(), "Match case");
    // With no search running, Escape closes the bar; during a search it stops the search and
    // leaves the bar open.
    QTest::keyClick(findBar().FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(findBar().isVisible());
}

TEST_F(ViewerFeaturesTest, ClosingTheFindBarGivesTheKeysBackToThePage) {
    // Keys go where the window's focus is, as a user's do.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    };
    struct Case {
        const char* what;
        bool findFirst;
        std::function<void()> close;
    };
    const auto clickClose = [this] {
        QTest::mouseClick(findBar().FindClose, Qt::LeftButton);
    };
    const Case cases[] = {
        {"Esc", false,
         [&press] {
             press(Qt::Key_Escape);
         }},
        {"Esc after a find", true,
         [&press] {
             press(Qt::Key_Escape);
         }},
        {"the Close button", false, clickClose},
        {"the Close button after a find", true, clickClose},
    };
    start({textFile("claim.VFP", {{"Claim summary"}})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->FilePreview1.SetZoomFactor(72.3);
        press(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(findBar().isVisible());
        QTest::keyClicks(static_cast<QWidget*>(nullptr), "claim");
        ASSERT_EQ(findBar().FindEdit->text(), "claim");
        if (c.findFirst) {
            press(Qt::Key_Return);
            QTRY_VERIFY(!findBar().searching());
            ASSERT_TRUE(findBar().FindStatus->text().startsWith("Found on page 1"));
        }
        c.close();
        ASSERT_FALSE(findBar().isVisible());
        // No field holds the focus: the window's own keys act on the page.
        EXPECT_EQ(QApplication::focusWidget(), form.get());
        QGuiApplication::clipboard()->clear();
        press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_NE(QGuiApplication::clipboard()->text(), "72.3");
        EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                  form->FilePreview1.PageBitmap());
        EXPECT_EQ(form->ZoomEdit->text(), "72.3");
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ViewerFeaturesTest, TheFindBarFitsTheWindowItOpensIn) {
    start({textFile("claim.VFP", {{"Claim summary"}, {"claim"}})});
    // Taken before the bar opens, since opening it is the first step that could widen the window.
    const int width = form->width();
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(findBar().isVisible());
    // Empty, searching, found: whatever the status says, the bar never widens the window.
    EXPECT_EQ(form->width(), width);
    findBar().FindEdit->setText("claim");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(!findBar().searching());
    EXPECT_EQ(findBar().FindStatus->text(), "Found on page 1");
    EXPECT_EQ(form->width(), width);
    // A wider minimum would force the window to grow at its next layout, even if its width is
    // still unchanged now.
    EXPECT_LE(form->minimumSizeHint().width(), width);
}

TEST_F(ViewerFeaturesTest, FindGoesFromPageToPageWrapsAndMarksTheMatch) {
    start({textFile("claim.VFP",
                    {{"Claim summary"}, {"needle"}, {"a Needle and a needle"}, {"Total 120"}})});
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    struct Step {
        const char* query;
        bool matchCase;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        int offset;
        /// Once every hit is counted.
        const char* status;
    };
    const Step steps[] = {
        {"needle", false, Qt::Key_Return, Qt::NoModifier, 2, 0, "Found on page 2 (1 of 3)"},
        {"needle", false, Qt::Key_Return, Qt::NoModifier, 3, 2, "Found on page 3 (2 of 3)"},
        {"needle", false, Qt::Key_F3, Qt::NoModifier, 3, 15, "Found on page 3 (3 of 3)"},
        {"needle", false, Qt::Key_F3, Qt::NoModifier, 2, 0,
         "Found on page 2 (1 of 3), continued from the start"},
        {"needle", false, Qt::Key_F3, Qt::ShiftModifier, 3, 15,
         "Found on page 3 (3 of 3), continued from the end"},
        {"needle", false, Qt::Key_Return, Qt::ShiftModifier, 3, 2, "Found on page 3 (2 of 3)"},
        {"Needle", true, Qt::Key_Return, Qt::NoModifier, 3, 2, "Found on page 3 (1 of 1)"},
        {"Needle", true, Qt::Key_Return, Qt::NoModifier, 3, 2, // the only one
         "Found on page 3 (1 of 1), continued from the start"},
        {"total", false, Qt::Key_Return, Qt::NoModifier, 4, 0, "Found on page 4 (1 of 1)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.query) + " to page " + std::to_string(step.page));
        if (findBar().FindEdit->text() != step.query) {
            findBar().FindEdit->setText(step.query);
        }
        findBar().MatchCase->setChecked(step.matchCase);
        QTest::keyClick(findBar().FindEdit, step.key, step.modifiers);
        QTRY_VERIFY(!findBar().searching());
        ASSERT_TRUE(findBar().currentMatch().has_value());
        EXPECT_EQ(findBar().currentMatch()->page, step.page);
        EXPECT_EQ(findBar().currentMatch()->offset, step.offset);
        EXPECT_EQ(shownPage(), step.page);
        EXPECT_EQ(form->PageEdit->text(), QString::number(step.page));
        QTRY_VERIFY(findBar().search().counted());
        EXPECT_EQ(findBar().FindStatus->text(), QString::fromUtf8(step.status));
        ASSERT_NE(findBar().highlight(), nullptr);
        EXPECT_TRUE(findBar().highlight()->isVisible());
    }

    findBar().FindEdit->setText("nowhere");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(!findBar().searching());
    EXPECT_EQ(findBar().FindStatus->text(), "Not found");
    EXPECT_EQ(findBar().highlight(), nullptr);
    EXPECT_EQ(shownPage(), 4);
}

TEST_F(ViewerFeaturesTest, TheMarkCoversTheTextWhereThePageDrawsIt) {
    start({textFile("claim.VFP", {{"Claim summary"}, {"needle"}, {"a needle and a needle"}})});
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    // The zoom is set before the search, so the match is marked on a page drawn at that zoom.
    const auto findAtZoom = [this](double zoom, const char* query) {
        form->FilePreview1.SetZoomFactor(zoom);
        findBar().FindEdit->setText(query);
        QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
        QTRY_VERIFY(!findBar().searching());
    };
    // Page 2 holds the one word only: its ink is the text's drawn box.
    QRect inkAtHundred;
    for (const double zoom : {100.0, 200.0, 150.0}) {
        SCOPED_TRACE(zoom);
        // Back to page 1 so that the search meets page 2 first; from the match on page 2 it would
        // go on to page 3.
        form->FilePreview1.ShowPage(1);
        findAtZoom(zoom, "needle");
        ASSERT_EQ(shownPage(), 2);
        ASSERT_NE(findBar().highlight(), nullptr);
        const QRect ink = inkBox(form->FilePreview1.PageBitmap());
        const QRect mark = findBar().highlight()->geometry();
        ASSERT_FALSE(ink.isEmpty());
        if (zoom == 100) {
            inkAtHundred = ink;
        } else {
            // The text is drawn at the zoom, whatever zoom the page was drawn at before.
            EXPECT_NEAR(ink.right(), inkAtHundred.right() * zoom / 100, 3);
        }
        EXPECT_EQ(findBar().highlight()->parentWidget(), form->FilePreview1.Picture());
        // The mark is a child of the picture label, so its geometry and the ink box use the same
        // pixel coordinates and can be compared directly.
        EXPECT_TRUE(mark.contains(ink))
            << "mark " << mark.x() << "," << mark.y() << " " << mark.width() << "x" << mark.height()
            << ", ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        // No wider than the ink plus a character's side bearing; as high as the font's cell.
        EXPECT_LE(mark.width(), ink.width() + ink.height() / 2);
        EXPECT_LE(mark.height(), ink.height() * 2);
    }
    // The mark follows a zoom change.
    form->FilePreview1.SetZoomFactor(100);
    const QRect atHundred = findBar().highlight()->geometry();
    form->FilePreview1.SetZoomFactor(200);
    // Doubling the zoom doubles position and size; the tolerance covers rounding to whole pixels.
    EXPECT_NEAR(findBar().highlight()->geometry().left(), atHundred.left() * 2, 2);
    EXPECT_NEAR(findBar().highlight()->geometry().width(), atHundred.width() * 2, 4);

    // In a longer text the mark covers only the matched word: the second "needle" sits
    // right of the first, each as wide as the word alone.
    findAtZoom(100, "needle"); // from page 2 to the first on page 3
    ASSERT_EQ(shownPage(), 3);
    const QRect first = findBar().highlight()->geometry();
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(!findBar().searching());
    const QRect second = findBar().highlight()->geometry();
    // Both words stand in one line of text, so the marks share their top and differ in their left
    // edge.
    EXPECT_GT(second.left(), first.right());
    EXPECT_EQ(second.top(), first.top());
    EXPECT_NEAR(second.width(), first.width(), 1);
    // A single pixel just inside the first mark, at half its height, must lie within the page's
    // ink, so the mark is not beside the text.
    EXPECT_TRUE(inkBox(form->FilePreview1.PageBitmap())
                    .contains(QRect(first.left() + 1, first.center().y(), 1, 1)));

    // Another page takes the mark away.
    form->FilePreview1.ShowPage(1);
    EXPECT_EQ(findBar().highlight(), nullptr);
}

/// A line of words at `degrees`, spread over `justifiedWidth` inches when that is not zero.
struct DrawnLine {
    const char* text;
    int degrees;
    double justifiedWidth;
};

/// A snapshot of a page for each line, drawn large enough that every word's ink stands apart.
std::vector<unsigned char> lineSnapshot(const std::vector<DrawnLine>& lines) {
    return testing_support::filedSnapshot(
        {}, static_cast<int>(lines.size()), [&lines](snapshot::TReportFiler& filer, int page) {
            const DrawnLine& line = lines.at(page - 1);
            filer.SetFontName("Arial");
            filer.SetFontSize(28);
            filer.SetFontRotation(line.degrees);
            filer.SetLineY(5);
            if (line.justifiedWidth > 0) {
                filer.TextJustified(line.text, 1, line.justifiedWidth);
            } else {
                filer.TextFromLeft(line.text, 2);
            }
        });
}

/// A point in a line's own frame: along its baseline and across it (downwards).
QPointF alongLine(QPointF p, int degrees) {
    const double a = degrees * M_PI / 180;
    return {p.x() * std::cos(a) - p.y() * std::sin(a), p.x() * std::sin(a) + p.y() * std::cos(a)};
}

/// The dark pixels of the page's ink, in the line's frame, grouped into words: runs along the
/// line apart by more than a letter's gap.
std::vector<std::vector<QPointF>> wordInk(const QImage& page, int degrees) {
    std::vector<QPointF> ink;
    for (int y = 1; y + 1 < page.height(); ++y) {
        for (int x = 1; x + 1 < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                ink.push_back(alongLine(QPointF(x + 0.5, y + 0.5), degrees));
            }
        }
    }
    std::sort(ink.begin(), ink.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    std::vector<std::vector<QPointF>> words;
    for (const QPointF& p : ink) {
        if (words.empty() || p.x() - words.back().back().x() > 6) {
            words.emplace_back();
        }
        words.back().push_back(p);
    }
    return words;
}

TEST_F(ViewerFeaturesTest, TheMarkCoversTheMatchedWordOfAJustifiedOrTurnedLine) {
    struct Case {
        DrawnLine line;
        const char* query;
        int word; // which word of the line the query is
    };
    const Case cases[] = {
        {{"bold tax claim due", 0, 6}, "claim", 2},
        {{"bold tax claim due", 0, 6}, "tax", 1},
        {{"bold tax claim due", 0, 6}, "BOLD", 0},
        {{"bold tax claim due", 0, 6}, "x cla", -1}, // across a spread gap
        {{"north gate west", 30, 0}, "gate", 1},
        {{"north gate west", 90, 0}, "west", 2},
        {{"north gate west", 90, 0}, "north", 0},
        {{"north gate west", 30, 6}, "gate", 1},
    };
    std::vector<DrawnLine> lines;
    for (const Case& c : cases) {
        lines.push_back(c.line);
    }
    start({QString::fromStdString(folder.write("lines.VFP", lineSnapshot(lines)).string())});
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.query) + " at " + std::to_string(c.line.degrees));
        const int page = int(i) + 1;
        form->FilePreview1.ShowPage(static_cast<std::uint16_t>(page));
        findBar().FindEdit->setText(QString::fromLatin1(c.query));
        QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
        QTRY_VERIFY(!findBar().searching());
        ASSERT_EQ(shownPage(), page);
        ASSERT_NE(findBar().highlight(), nullptr);

        const std::vector<std::vector<QPointF>> words =
            wordInk(form->FilePreview1.PageBitmap(), c.line.degrees);
        const std::string text = c.line.text;
        ASSERT_EQ(words.size(), std::size_t(std::count(text.begin(), text.end(), ' ') + 1));
        // The mark, in the line's frame, is a box along the line.
        const QPolygonF shape = findBar().highlight()->shape();
        ASSERT_FALSE(shape.isEmpty());
        QRectF mark;
        for (const QPointF& corner : shape) {
            mark |= QRectF(alongLine(corner, c.line.degrees), QSizeF(1e-9, 1e-9));
        }
        for (const QPointF& corner : shape) {
            const QPointF p = alongLine(corner, c.line.degrees);
            EXPECT_TRUE(std::abs(p.x() - mark.left()) < 0.5 ||
                        std::abs(p.x() - mark.right()) < 0.5);
            EXPECT_TRUE(std::abs(p.y() - mark.top()) < 0.5 ||
                        std::abs(p.y() - mark.bottom()) < 0.5);
        }
        // It holds every pixel of the matched word's ink and none of the other words'.
        const int firstWord = c.word >= 0 ? c.word : 1;
        const int lastWord = c.word >= 0 ? c.word : 2;
        QRectF matched;
        for (int w = 0; w < int(words.size()); ++w) {
            for (const QPointF& p : words[std::size_t(w)]) {
                if (w >= firstWord && w <= lastWord) {
                    matched |= QRectF(p, QSizeF(1e-9, 1e-9));
                }
            }
        }
        const QRectF grown = mark.adjusted(-1, -1, 1, 1);
        for (int w = 0; w < int(words.size()); ++w) {
            const bool wanted = w >= firstWord && w <= lastWord;
            if (c.word < 0 && wanted) {
                continue; // the query holds only part of these words
            }
            int inside = 0;
            for (const QPointF& p : words[std::size_t(w)]) {
                inside += (wanted ? grown : mark).contains(p) ? 1 : 0;
            }
            EXPECT_EQ(inside, wanted ? int(words[std::size_t(w)].size()) : 0) << "word " << w;
        }
        if (c.word >= 0) {
            // Along the line no longer than the word plus its side bearings; across as high as
            // the font's cell.
            EXPECT_LE(mark.width(), matched.width() + 8);
            EXPECT_LE(mark.height(), matched.height() * 2);
        }
    }
}

TEST_F(ViewerFeaturesTest, TheListOfHitsStandsBesideThePageAndGoesToTheChosenHit) {
    start({textFile(
        "claim.VFP",
        {{"Claim summary"}, {"needle"}, {"a needle and a needle"}, {"the needle again"}})});
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    previewer::TFindHitList& list = *findBar().hitList();
    EXPECT_FALSE(list.isVisible()); // off until asked for
    findBar().FindEdit->setText("needle");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(findBar().search().counted());
    EXPECT_FALSE(list.isVisible());

    QTest::mouseClick(findBar().FindListHits, Qt::LeftButton);
    ASSERT_TRUE(list.isVisible());
    const QRect page(form->ScrollBox1->mapTo(form.get(), QPoint(0, 0)), form->ScrollBox1->size());
    EXPECT_GE(list.mapTo(form.get(), QPoint(0, 0)).x(), page.right());
    EXPECT_LT(list.mapTo(form.get(), QPoint(0, 0)).y(), page.bottom());
    EXPECT_LT(list.width(), page.width() / 2);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(0)->text(), "Page 2: needle");
    EXPECT_EQ(list.item(2)->text(), "Page 3: a needle and a needle");
    EXPECT_EQ(list.currentRow(), 0); // the match on display

    struct Choice {
        int row;
        int page;
        int offset;
        const char* status;
    };
    const Choice choices[] = {
        {3, 4, 4, "Found on page 4 (4 of 4)"},
        {2, 3, 15, "Found on page 3 (3 of 4)"},
        {0, 2, 0, "Found on page 2 (1 of 4)"},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.row);
        QListWidgetItem* item = list.item(choice.row);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
        EXPECT_EQ(shownPage(), choice.page);
        ASSERT_TRUE(findBar().currentMatch().has_value());
        EXPECT_EQ(findBar().currentMatch()->offset, choice.offset);
        EXPECT_EQ(findBar().FindStatus->text(), QString::fromUtf8(choice.status));
        ASSERT_NE(findBar().highlight(), nullptr);
        EXPECT_TRUE(findBar().highlight()->isVisible());
    }
    // Next goes on from the chosen hit, and the list follows.
    QTest::keyClick(findBar().FindEdit, Qt::Key_F3);
    QTRY_VERIFY(!findBar().searching());
    EXPECT_EQ(shownPage(), 3);
    EXPECT_EQ(list.currentRow(), 1);

    // Another text empties the list until its hits are counted.
    findBar().FindEdit->setText("again");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(findBar().search().counted());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "Page 4: the needle again");

    // The list goes with the bar and comes back with it.
    QTest::keyClick(findBar().FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(list.isVisible());
}

TEST(GlyphBoxes, JoinTheBoxesOfTheMatchedCharactersOfATextDrawnInPieces) {
    // "ab cd" drawn as "ab" and a spread "cd": boxes of a, b, c, d only.
    const auto cell = [](double left, double width) {
        return QPolygonF(QRectF(left, 0, width, 10));
    };
    const std::vector<QPolygonF> glyphs = {cell(0, 4), cell(4, 5), cell(30, 4), cell(34, 6)};
    struct Case {
        int from;
        int to;
        QRectF box; // empty: no box
    };
    const Case cases[] = {
        {3, 5, QRectF(30, 0, 10, 10)},
        {0, 1, QRectF(0, 0, 4, 10)},
        {1, 4, QRectF(4, 0, 30, 10)},
        {2, 3, QRectF()}, // the space alone
        {4, 6, QRectF()}, // beyond the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        const QPolygonF box = previewer::TextSpanBox("ab cd", glyphs, 0, c.from, c.to);
        EXPECT_EQ(box.boundingRect(), c.box);
    }
    // Boxes that do not match the text's characters give none.
    EXPECT_TRUE(previewer::TextSpanBox("abc cd", glyphs, 0, 0, 1).isEmpty());

    // Turned a quarter: the span's box is turned with it, along the line.
    QTransform quarter;
    quarter.rotate(-90);
    std::vector<QPolygonF> turned;
    for (const QPolygonF& g : glyphs) {
        turned.push_back(quarter.map(g));
    }
    const QRectF box = previewer::TextSpanBox("ab cd", turned, 90, 3, 5).boundingRect();
    EXPECT_NEAR(box.left(), 0, 1e-9);
    EXPECT_NEAR(box.top(), -40, 1e-9);
    EXPECT_NEAR(box.width(), 10, 1e-9);
    EXPECT_NEAR(box.height(), 10, 1e-9);
}

TEST(GlyphBoxes, AdvancesAreTheGivenOnesOrTheGrowthOfTheDrawnWidth) {
    // A width rule with a pair that narrows ("ab" is 1 narrower than a and b apart).
    const auto widthOf = [](const QString& text) {
        return int(text.size()) * 7 - (text.startsWith(QStringLiteral("ab")) ? 1 : 0);
    };
    const int given[] = {5, 6};
    struct Case {
        QString text;
        std::span<const int> given;
        std::vector<int> advances;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), {}, {7, 6, 7}},
        {QStringLiteral("abc"), given, {5, 6, 7}},
        {QStringLiteral("a"), given, {5}},
        {QString(), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.given.size()));
        EXPECT_EQ(previewer::DrawnAdvances(c.text, c.given, widthOf), c.advances);
    }
}

TEST(HitEntryText, ShowsThePageAndTheLineAroundTheHit) {
    const QString longLine = QString(50, u'a') + QStringLiteral("needle") + QString(50, u'b');
    struct Case {
        previewer::TTextMatch hit;
        QString line;
        QString entry;
    };
    const Case cases[] = {
        {{7, 0, 2, 6}, QStringLiteral("a needle"), QStringLiteral("Page 7: a needle")},
        {{1, 0, 0, 3},
         QStringLiteral("tab\tand  spaces"),
         QStringLiteral("Page 1: tab and spaces")},
        {{2, 0, 50, 6},
         longLine,
         QStringLiteral("Page 2: ") + QChar(0x2026) + QString(20, u'a') + "needle" +
             QString(34, u'b') + QChar(0x2026)},
        {{3, 0, 100, 6}, longLine, QStringLiteral("Page 3: ") + QChar(0x2026) + longLine.right(60)},
        {{4, 0, 0, 1}, longLine, QStringLiteral("Page 4: ") + longLine.left(60) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        EXPECT_EQ(previewer::HitEntryText(c.hit, c.line), c.entry);
    }
}

TEST_F(ViewerFeaturesTest, ALongSearchLetsTheWindowWorkStopsOnEscapeAndIsRememberedAfterwards) {
    std::vector<PageTexts> pages(2000, PageTexts{"Nothing to see"});
    pages.back() = {"the last needle"};
    start({textFile("long.VFP", pages)});
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    findBar().FindEdit->setText("needle");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    ASSERT_TRUE(findBar().searching());
    // The window's own messages run while the search goes on.
    bool timerRan = false;
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    QTRY_VERIFY(timerRan);
    EXPECT_TRUE(findBar().searching());
    QTRY_VERIFY(findBar().FindStatus->text().startsWith("Searching page"));
    QTest::keyClick(findBar().FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(findBar().searching());
    EXPECT_TRUE(findBar().isVisible());
    EXPECT_EQ(findBar().FindStatus->text(), "Search stopped");
    EXPECT_EQ(shownPage(), 1);

    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!findBar().searching(), 60000);
    EXPECT_EQ(shownPage(), 2000);
    const int replayed = findBar().search().pagesReplayed();
    EXPECT_EQ(replayed, 2000);

    // A second search of the same document reads no page again.
    form->FilePreview1.ShowPage(1);
    findBar().FindEdit->setText("to see");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(!findBar().searching());
    EXPECT_EQ(shownPage(), 1);
    // The hits are counted in slices after the match, and the status gives its place among
    // them.
    QTRY_VERIFY_WITH_TIMEOUT(findBar().search().counted(), 60000);
    EXPECT_EQ(findBar().FindStatus->text(), "Found on page 1 (1 of 1999)");
    findBar().FindEdit->setText("last");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!findBar().searching(), 60000);
    EXPECT_EQ(shownPage(), 2000);
    EXPECT_EQ(findBar().search().pagesReplayed(), replayed);

    // Another document starts afresh.
    clickOpenChoosing(textFile("short.VFP", {{"a needle"}}));
    findBar().FindEdit->setText("needle");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(!findBar().searching());
    EXPECT_EQ(findBar().search().pagesReplayed(), 1);
    EXPECT_EQ(shownPage(), 1);
}

TEST_F(ViewerFeaturesTest, TheBuiltInPrintoutIsSearchedToo) {
    // Started without a file, the window shows the built-in printout.
    start();
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    // A text that does not occur makes the search go through the whole printout, and doing so must
    // not bring up a message box.
    findBar().FindEdit->setText("zzzz-not-in-it");
    QTest::keyClick(findBar().FindEdit, Qt::Key_Return);
    QTRY_VERIFY(!findBar().searching());
    EXPECT_EQ(findBar().FindStatus->text(), "Not found");
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
} // namespace previewer_tests
