// What the window keeps in its settings file: the options, the recent files and the place
// each file was left at; and the fits that an option keeps over a resize.
#include "previewer/ViewerSettings.h"

#include "tests/previewer/ViewerFeaturesFixture.h"

#include <QFileDialog>
#include <QMenu>

#include <fstream>
#include <sstream>

namespace previewer_tests {
namespace {

using previewer::TZoomFit;

// Adds to the viewer fixture direct access to the options, the settings file's text and the recent
// files' menu. setOption goes past the menu entries and recentEntries reads the window's own menu,
// so both need a window made by start().
class ViewerSettingsTest : public ViewerFeaturesTest {
protected:
    void setOption(const char* key, bool on) const {
        form->Settings->setOption(QString::fromLatin1(key), on);
    }
    // Reads the file on disk rather than the window's settings, so it shows only what has really
    // been written. A missing file gives an empty string.
    std::string settingsText() const {
        std::ifstream in(settingsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// The entries of the recent files' menu, as it comes up.
    QStringList recentEntries() const {
        QMenu& menu = *features().RecentMenu;
        // Sending the signal by hand runs what is connected to it without popping the menu up.
        Q_EMIT menu.aboutToShow();
        QStringList entries;
        for (const QAction* a : menu.actions()) {
            if (!a->isSeparator()) {
                entries << a->text();
            }
        }
        return entries;
    }
};

// Turns each option on through its entry, reads it back from the settings and the file, then does
// the reverse in a second window.
TEST_F(ViewerSettingsTest, OptionsAreOffUntilTurnedOnAndKeptForTheNextStart) {
    start();
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
    for (const previewer::TOptionEntry& option : previewer::kOptionEntries) {
        SCOPED_TRACE(option.key);
        QAction* entry = features().OptionAction(option.key);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_FALSE(entry->isChecked());
        EXPECT_FALSE(form->Settings->option(QString::fromLatin1(option.key)));
        entry->trigger();
        EXPECT_TRUE(form->Settings->option(QString::fromLatin1(option.key)));
        // The line break belongs to the text looked for, so that a longer value beginning with 1
        // would not match.
        EXPECT_NE(settingsText().find(std::string(option.key) + "=1\n"), std::string::npos)
            << settingsText();
    }
    // The file is written whole: no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(settingsFile().parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    // The first window is destroyed before the second starts, so the options can only come back
    // from the file.
    form.reset();
    start();
    for (const previewer::TOptionEntry& option : previewer::kOptionEntries) {
        SCOPED_TRACE(option.key);
        EXPECT_TRUE(form->Settings->option(QString::fromLatin1(option.key)));
        // Triggering flips the entry, so the option ends up off only if the entry came up checked
        // in the new window.
        features().OptionAction(option.key)->trigger();
        EXPECT_FALSE(form->Settings->option(QString::fromLatin1(option.key)));
    }
}

TEST_F(ViewerSettingsTest, SettingsThatCannotBeWrittenCostTheOptionNotTheDocument) {
    // A file where the settings' folder belongs: nothing can be written there.
    std::filesystem::create_directories(settingsFile().parent_path().parent_path());
    folder.write("config/valmor", "not a folder");
    start();
    const QString claim = snapshotFile("claim.VFP", 2);
    form->OpenDocument(claim);
    EXPECT_EQ(form->PageLabel->text(), "Page 1 of 2");
    // Opening a document must raise no message even though the settings cannot be written; only
    // the option turned on below does, once.
    EXPECT_TRUE(boxes.shown.empty());

    QAction* entry = features().OptionAction(previewer::kReopenAtLastPage);
    entry->trigger();
    EXPECT_EQ(boxes.shown.size(), 1U);
    // Triggering has already flipped the check mark, so a failed write has to turn it back to
    // match the option.
    EXPECT_FALSE(entry->isChecked());
    EXPECT_FALSE(form->Settings->option(QString::fromLatin1(previewer::kReopenAtLastPage)));
}

TEST_F(ViewerSettingsTest, AFileReopensAtThePageAndZoomItWasLeftAtWhileTheOptionIsOn) {
    struct Case {
        const char* what;
        bool option;
        /// How the zoom is left: a factor, or a fit's button.
        double zoom;
        // A pointer to member, since the table is built before the window of each case exists.
        // Null means the case sets `zoom` as a factor instead.
        QToolButton* previewer::TForm_MTPrev::*fitButton;
        /// The file is written anew (another size) before it is opened again.
        bool rewritten;
        int endPage;
        TZoomFit endFit;
        /// The zoom field after reopening; empty for a fit.
        const char* endZoom;
    };
    const Case cases[] = {
        {"a factor", true, 150, nullptr, false, 3, TZoomFit::zfNone, "150.0"},
        {"whole page", true, 0, &previewer::TForm_MTPrev::SBZoomPage, false, 3,
         TZoomFit::zfWholePage, ""},
        {"page width", true, 0, &previewer::TForm_MTPrev::SBZoomPageWidth, false, 3,
         TZoomFit::zfPageWidth, ""},
        {"a changed file", true, 150, nullptr, true, 1, TZoomFit::zfNone, "30.0"},
        // Off: the Part's Open, page 1 at the zoom of the moment.
        {"the option off", false, 150, nullptr, false, 1, TZoomFit::zfNone, "30.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        setOption(previewer::kReopenAtLastPage, c.option);
        const QString claim = snapshotFile("claim.VFP", 4);
        const QString other = snapshotFile("other.VFP", 2);
        form->OpenDocument(claim);
        form->FilePreview1.ShowPage(3);
        if (c.fitButton != nullptr) {
            (form.get()->*c.fitButton)->click();
        } else {
            form->FilePreview1.SetZoomFactor(c.zoom);
        }
        // Opening another document is what makes the window leave claim.VFP, at page 3 and the
        // zoom just set.
        form->OpenDocument(other);
        // A zoom unlike the one claim.VFP was left at tells the outcomes apart: 150.0 after
        // reopening was remembered, 30.0 was merely carried over from the other document.
        form->FilePreview1.SetZoomFactor(30);
        if (c.rewritten) {
            // Five pages in place of four change the file's size, so the remembered page 3 and
            // zoom 150 no longer apply and it opens at page 1.
            snapshotFile("claim.VFP", 5);
        }
        form->OpenDocument(claim);
        EXPECT_EQ(shownPage(), c.endPage);
        EXPECT_EQ(form->ZoomFit(), c.endFit);
        // A fit's factor depends on the size of the pages' box, so it is compared with the fit
        // computed now and not with a fixed number.
        if (c.endFit == TZoomFit::zfWholePage) {
            EXPECT_DOUBLE_EQ(form->FilePreview1.ZoomFactor(), form->FilePreview1.FitPageZoom());
        } else if (c.endFit == TZoomFit::zfPageWidth) {
            EXPECT_DOUBLE_EQ(form->FilePreview1.ZoomFactor(), form->FilePreview1.FitWidthZoom());
        } else {
            EXPECT_EQ(form->ZoomEdit->text(), QString::fromLatin1(c.endZoom));
        }
        // Done keeps the place too: the next start shows the file there.
        form->FilePreview1.ShowPage(2);
        form->SB_ALDone->click();
        start({claim});
        // The changed file is expected at page 2 as well: this place was recorded after the
        // rewrite and so belongs to the new contents.
        EXPECT_EQ(shownPage(), c.option ? 2 : 1);
        form.reset();
        // Each case begins without settings; otherwise the option and the places of the one before
        // would carry over.
        std::filesystem::remove(settingsFile());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ViewerSettingsTest, TheOpenButtonOffersTheTenMostRecentFiles) {
    start();
    ASSERT_EQ(form->SpeedButton1->menu(), features().RecentMenu);
    EXPECT_EQ(recentEntries(), QStringList({"No Recent Files", "Clear Recent Files"}));

    std::vector<QString> files;
    // Twelve files are two more than the menu keeps, so claim1 and claim2 drop out.
    for (int i = 1; i <= 12; ++i) {
        files.push_back(snapshotFile("claim" + std::to_string(i) + ".VFP", 1));
        form->OpenDocument(files.back());
    }
    form->OpenDocument(files[5]); // opened again: at the head, once
    std::filesystem::remove(files[10].toStdString());
    QStringList expected;
    int number = 1;
    // Indexes into `files`, latest first. After twelve files the list holds 11 down to 2;
    // reopening 5 moves it to the head, and the deleted 10 is skipped. Nine remain, numbered 1 to
    // 9 without a gap.
    for (const int i : {5, 11, 9, 8, 7, 6, 4, 3, 2}) {
        expected << QStringLiteral("&%1 %2").arg(number++).arg(files[i]);
    }
    expected << "Clear Recent Files";
    EXPECT_EQ(recentEntries(), expected);
    EXPECT_EQ(form->Settings->recentFiles().size(), 9); // the missing one is gone from the file

    // Another start offers the same; an entry opens its file.
    form.reset();
    start();
    EXPECT_EQ(recentEntries(), expected);
    // The third entry is index 9 in the order above (5, 11, 9). The call to recentEntries() just
    // before has brought this new window's menu up.
    features().RecentMenu->actions()[2]->trigger();
    EXPECT_EQ(form->DocumentPath(), files[9]);
    EXPECT_EQ(form->Label_FileName->text(), "File Name : " + files[9]);

    // The page menu holds the same menu.
    EXPECT_EQ(features().RecentMenu->menuAction()->text(), "Recent Files");
    QAction* clear = features().RecentMenu->findChild<QAction*>("ActionClearRecent");
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    EXPECT_EQ(recentEntries(), QStringList({"No Recent Files", "Clear Recent Files"}));
    // The whole text is searched, so no file name may remain under any key.
    EXPECT_EQ(settingsText().find("claim"), std::string::npos) << settingsText();
}

TEST_F(ViewerSettingsTest, TheOpenDialogStartsInTheShownDocumentsFolder) {
    std::filesystem::create_directory(folder / "claims");
    const QString claim = snapshotFile("claims/claim.VFP", 1);
    start({claim});
    QString directory;
    // Set up before the click, because a modal dialog holds the click until it is closed. The
    // callback notes the folder and then cancels, so no file is opened.
    whenModal([&directory](QWidget& dialog) {
        directory = static_cast<QFileDialog&>(dialog).directory().absolutePath();
        static_cast<QDialog&>(dialog).reject();
    });
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(directory, QString::fromStdString((folder / "claims").string()));
}

TEST_F(ViewerSettingsTest, WithTheOptionAFitIsKeptWhenThePagesBoxChangesSize) {
    struct Case {
        const char* what;
        bool option;
        QToolButton* previewer::TForm_MTPrev::*fitButton;
        std::function<void()> change;
    };
    // The changes capture the fixture and not the window, so each acts on the window of the case
    // being run.
    const auto wider = [this] {
        form->resize(form->width() + 200, form->height());
    };
    const auto higher = [this] {
        form->resize(form->width(), form->height() + 150);
    };
    const auto thumbnails = [this] {
        features().ThumbnailsClick();
    };
    const auto findBar = [this] {
        features().FindClick();
    };
    using previewer::TForm_MTPrev;
    // Page width is paired with changes that alter the box's width, whole page with ones that
    // alter its height. The last two cases repeat a change with the option off.
    const Case cases[] = {
        {"page width, wider window", true, &TForm_MTPrev::SBZoomPageWidth, wider},
        {"page width, thumbnails", true, &TForm_MTPrev::SBZoomPageWidth, thumbnails},
        {"whole page, higher window", true, &TForm_MTPrev::SBZoomPage, higher},
        {"whole page, find bar", true, &TForm_MTPrev::SBZoomPage, findBar},
        {"page width, option off", false, &TForm_MTPrev::SBZoomPageWidth, wider},
        {"whole page, option off", false, &TForm_MTPrev::SBZoomPage, findBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({snapshotFile("claim.VFP", 2)});
        // Not maximized, so that the window's size is the test's to change.
        form->showNormal();
        form->resize(640, 420);
        // Lets the new size take effect before the fit is chosen and the starting zoom and box are
        // noted.
        QCoreApplication::processEvents();
        setOption(previewer::kKeepFitOnResize, c.option);
        (form.get()->*c.fitButton)->click();
        const double before = form->FilePreview1.ZoomFactor();
        const QSize box = form->ScrollBox1->size();
        c.change();
        // The layout may follow only once events have run, so the test waits for the box itself to
        // change.
        QTRY_VERIFY(form->ScrollBox1->size() != box);
        const double fit = c.fitButton == &TForm_MTPrev::SBZoomPage
                               ? form->FilePreview1.FitPageZoom()
                               : form->FilePreview1.FitWidthZoom();
        // Were the new fit equal to the old zoom, the check below would pass whether or not the
        // option worked.
        ASSERT_NE(fit, before);
        EXPECT_DOUBLE_EQ(form->FilePreview1.ZoomFactor(), c.option ? fit : before);
        form.reset();
    }
}

} // namespace
} // namespace previewer_tests
