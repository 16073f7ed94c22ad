// The page's context menu: each entry shows its key and does what its button or key does.
#include "tests/previewer/ViewerFeaturesFixture.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>

namespace previewer_tests {
namespace {

class PageMenuTest : public ViewerFeaturesTest {
protected:
    /// Right-clicks the page and picks `entry` from the menu that comes up; gives the menu's
    /// entries as a menu shows them, each with its key after a tab.
    QStringList pick(const QString& entry) {
        QStringList entries;
        QTimer::singleShot(0, [&entries, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator()) {
                    entries << shown(a->text(), a->shortcut().toString());
                }
                // An entry whose key the window takes itself shows it after a tab in its text.
                if (a->text().section(u'\t', 0, 0) == entry) {
                    EXPECT_TRUE(a->isEnabled());
                    menu->setActiveAction(a);
                }
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QWidget* picture = form->FilePreview1.Picture();
        const QPoint at(20, 20);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, picture->mapToGlobal(at));
        QApplication::sendEvent(picture, &click);
        return entries;
    }

    /// An entry as a menu shows it: its text, then after a tab its first key, unless the text
    /// already names its keys after a tab.
    static QString shown(const QString& entry, const QString& key) {
        return key.isEmpty() || entry.contains(u'\t') ? entry : entry + u'\t' + key;
    }
};

TEST_F(PageMenuTest, EachEntryShowsItsKeyAndDoesWhatItsButtonOrKeyDoes) {
    start();
    struct Case {
        const char* entry;
        /// The entry's first key; empty when it has none.
        const char* key;
        std::function<void()> expect;
        std::function<void(QWidget&)> inDialog;
        /// Listed only: a submenu, or an entry that closes the window (tested with its keys).
        bool listedOnly = false;
        /// All the keys the entry shows, when it has more than one.
        const char* keys = nullptr;
    };
    QScrollBar& v = *form->ScrollBox1->verticalScrollBar();
    const auto settingOn = [this](const char* key) {
        return [this, key] {
            EXPECT_TRUE(form->Settings->option(QString::fromLatin1(key)));
            EXPECT_TRUE(features().OptionAction(key)->isChecked());
        };
    };
    const Case cases[] = {
        {"Open\u2026",
         "Ctrl+O",
         {},
         [](QWidget& dialog) {
             EXPECT_EQ(dialog.objectName(), "OpenDialog1");
             static_cast<QDialog&>(dialog).reject();
         }},
        {"Recent Files", "", {}, {}, true},
        {"Zoom In",
         "Ctrl++",
         [this] { EXPECT_EQ(form->ZoomEdit->text(), "110.0"); },
         {},
         false,
         "Ctrl++, Ctrl+="},
        {"Zoom Out", "Ctrl+-", [this] { EXPECT_EQ(form->ZoomEdit->text(), "90.0"); }, {}},
        {"Page Width",
         "",
         [this] {
             EXPECT_DOUBLE_EQ(form->FilePreview1.ZoomFactor(), form->FilePreview1.FitWidthZoom());
         },
         {}},
        {"Whole Page",
         "",
         [this] {
             EXPECT_DOUBLE_EQ(form->FilePreview1.ZoomFactor(), form->FilePreview1.FitPageZoom());
         },
         {}},
        {"Next Screen",
         "Space",
         [this, &v] { EXPECT_EQ(v.value(), form->ScrollBox1->viewport()->height()); },
         {}},
        {"Previous Screen",
         "Shift+Space",
         [&v] { EXPECT_EQ(v.value(), 0); },
         {},
         false,
         "Shift+Space, Backspace"},
        {"Find\u2026", "Ctrl+F", [this] { EXPECT_TRUE(findBar().isVisible()); }, {}},
        {"Thumbnails", "F4", [this] { EXPECT_TRUE(features().Thumbnails->isVisible()); }, {}},
        {"Save as PDF\u2026",
         "Ctrl+Shift+S",
         {},
         [](QWidget& dialog) {
             EXPECT_EQ(dialog.objectName(), "SavePdfDialog");
             static_cast<QDialog&>(dialog).reject();
         }},
        {"Copy Page",
         "Ctrl+C",
         [this] {
             EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                       form->FilePreview1.PageBitmap());
         },
         {}},
        {"Print\u2026",
         "Ctrl+P",
         {},
         [](QWidget& dialog) {
             EXPECT_NE(dynamic_cast<previewer::TRPSetupForm*>(&dialog), nullptr);
             static_cast<QDialog&>(dialog).reject();
         }},
        {"Reopen at the Last Page", "", settingOn(previewer::kReopenAtLastPage), {}},
        {"Keep Fit on Resize", "", settingOn(previewer::kKeepFitOnResize), {}},
        {"Continuous Pages", "", [this] { EXPECT_TRUE(form->ContinuousPages()); }, {}},
        {"Done", "Ctrl+Q", {}, {}, true, "Ctrl+Q, Ctrl+W"},
    };
    QStringList all;
    for (const Case& c : cases) {
        all << shown(QString::fromUtf8(c.entry),
                     QString::fromLatin1(c.keys != nullptr ? c.keys : c.key));
    }
    const auto reset = [this, &v] {
        form->FilePreview1.SetZoomFactor(100);
        // The page is higher than the view: Next Screen scrolls a screen down.
        v.setValue(0);
        ASSERT_GT(v.maximum(), form->ScrollBox1->viewport()->height());
        for (const previewer::TOptionEntry& option : previewer::kOptionEntries) {
            form->Settings->setOption(QString::fromLatin1(option.key), false);
        }
        QGuiApplication::clipboard()->clear();
        findBar().closeBar();
        form->setContinuousPages(false);
        if (features().Thumbnails->isVisible()) {
            features().ThumbnailsClick();
        }
        // The window's keys work while it has the keyboard, which a closed menu or dialog
        // gives back to it late (a hidden dialog over it still counts as it being active).
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return QGuiApplication::focusWindow() == form->windowHandle(); }));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        if (c.listedOnly) {
            continue;
        }
        // The entry picked from the menu, then its key pressed.
        for (const bool fromMenu : {true, false}) {
            SCOPED_TRACE(fromMenu ? "menu" : "key");
            if (!fromMenu && *c.key == 0) {
                continue;
            }
            reset();
            bool dialogShown = false;
            const auto inDialog = [&](QWidget& dialog) {
                dialogShown = true;
                c.inDialog(dialog);
            };
            if (fromMenu) {
                if (c.inDialog) {
                    // The dialog comes up once the menu has closed.
                    QTimer::singleShot(0, [&] { whenModal(inDialog); });
                }
                EXPECT_EQ(pick(QString::fromUtf8(c.entry)), all);
            } else {
                if (c.inDialog) {
                    whenModal(inDialog);
                }
                QTest::keySequence(form.get(), QKeySequence(QString::fromLatin1(c.key)));
            }
            if (c.expect) {
                c.expect();
            } else {
                EXPECT_TRUE(dialogShown);
            }
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
} // namespace previewer_tests
