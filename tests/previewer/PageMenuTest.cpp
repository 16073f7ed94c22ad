// The page's context menu: each entry does what its button or shortcut does.
#include "tests/previewer/ViewerFeaturesFixture.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>

namespace previewer_tests {
namespace {

// Drives the page's context menu through real events and checks the outcome of each entry. For
// every row of a table, the test resets zoom and clipboard, calls pick to right-click and choose
// the entry, then checks either the window's state or the dialog that came up. pick also hands
// back the menu's texts, so each round compares the whole menu with the table.
class PageMenuTest : public ViewerFeaturesTest {
protected:
    /// Right-clicks the page and picks `entry` from the menu that comes up; gives the menu's
    /// entries.
    QStringList pick(const QString& entry) {
        QStringList entries;
        // Queued before the right-click, because it has to run while sendEvent below is still busy
        // with the open menu. It fills entries by reference, so it must fire before pick returns.
        QTimer::singleShot(0, [&entries, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failed ASSERT leaves only this lambda; pick then returns an empty list, which
            // fails the caller's comparison.
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator()) {
                    entries << a->text();
                }
                if (a->text() == entry) {
                    EXPECT_TRUE(a->isEnabled());
                    menu->setActiveAction(a);
                }
            }
            // setActiveAction only highlights the entry; Return triggers it and closes the menu.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QWidget* picture = form->FilePreview1.Picture();
        const QPoint at(20, 20);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, picture->mapToGlobal(at));
        QApplication::sendEvent(picture, &click);
        return entries;
    }
};

TEST_F(PageMenuTest, EachEntryDoesWhatItsButtonOrShortcutDoes) {
    start();
    struct Case {
        const char* entry;
        std::function<void()> expect;
        std::function<void(QWidget&)> inDialog;
    };
    const Case cases[] = {
        {"Zoom In", [this] { EXPECT_EQ(form->ZoomEdit->text(), "110.0"); }, {}},
        {"Zoom Out", [this] { EXPECT_EQ(form->ZoomEdit->text(), "90.0"); }, {}},
        {"Page Width",
         [this] {
             EXPECT_DOUBLE_EQ(form->FilePreview1.ZoomFactor(), form->FilePreview1.FitWidthZoom());
         },
         {}},
        {"Whole Page",
         [this] {
             EXPECT_DOUBLE_EQ(form->FilePreview1.ZoomFactor(), form->FilePreview1.FitPageZoom());
         },
         {}},
        {"Find\u2026", [this] { EXPECT_TRUE(findBar().isVisible()); }, {}},
        {"Thumbnails", [this] { EXPECT_TRUE(features().Thumbnails->isVisible()); }, {}},
        {"Save as PDF\u2026",
         {},
         [](QWidget& dialog) {
             EXPECT_EQ(dialog.objectName(), "SavePdfDialog");
             static_cast<QDialog&>(dialog).reject();
         }},
        {"Copy Page",
         [this] {
             // QImage equality also compares pixel formats, so the clipboard's image is converted
             // first.
             EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                       form->FilePreview1.PageBitmap());
         },
         {}},
        {"Print\u2026",
         {},
         [](QWidget& dialog) {
             EXPECT_NE(dynamic_cast<previewer::TRPSetupForm*>(&dialog), nullptr);
             static_cast<QDialog&>(dialog).reject();
         }},
    };
    // Table order matters: it must match the menu from top to bottom, separators left out.
    QStringList all;
    for (const Case& c : cases) {
        all << QString::fromUtf8(c.entry);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each row starts from 100, so Zoom Out expects 90.0 even though Zoom In left 110.0.
        // Clearing the clipboard keeps an earlier image from satisfying Copy Page.
        form->FilePreview1.SetZoomFactor(100);
        QGuiApplication::clipboard()->clear();
        bool dialogShown = false;
        if (c.inDialog) {
            // The dialog comes up once the menu has closed.
            QTimer::singleShot(0, [&] {
                whenModal([&](QWidget& dialog) {
                    dialogShown = true;
                    c.inDialog(dialog);
                });
            });
        }
        EXPECT_EQ(pick(QString::fromUtf8(c.entry)), all);
        if (c.expect) {
            c.expect();
        } else {
            // Rows without expect rely on this flag, since checks inside inDialog never run if no
            // dialog opens.
            EXPECT_TRUE(dialogShown);
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
} // namespace previewer_tests
