// Snapview's window made for a test: boxes recorded, snapshots and packages written into a
// private folder, and helpers that drive the modal dialogs the window opens.
#pragma once

#include "platform/core/MessageBox.h"
#include "previewer/Mtprev.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/support/SnapshotBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace previewer_tests {

/// Bytes of a snapshot with `pages` empty US Letter pages.
inline std::vector<unsigned char> snapshotBytes(int pages) {
    testing_support::SnapshotFileBuilder builder;
    builder.emptyPages(pages);
    const std::vector<std::uint8_t> bytes = builder.finish();
    return {bytes.begin(), bytes.end()};
}

inline std::string asText(const std::vector<unsigned char>& bytes) {
    return {bytes.begin(), bytes.end()};
}

/// The zoom field's form of a zoom factor.
inline QString zoomText(double zoom) {
    return QString::number(zoom, 'f', 1);
}

class MainWindowTest : public tray_tests::QtTest {
protected:
    MainWindowTest() {
        platform::setApplicationTitle("ValMor File Previewer");
        // The window's settings file goes to the test's own folder, never the user's.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((folder / "config").string()));
    }

    /// The window's settings file.
    std::filesystem::path settingsFile() const { return folder / "config/valmor/Snapview.ini"; }

    /// A snapshot file of `pages` pages in the test's folder.
    QString snapshotFile(const std::string& name, int pages) const {
        return QString::fromStdString(folder.write(name, snapshotBytes(pages)).string());
    }
    QString package(const std::string& name,
                    const std::vector<testing_support::ZipFixtureEntry>& entries) const {
        const std::filesystem::path path = folder / name;
        testing_support::writeZipArchive(path, entries);
        return QString::fromStdString(path.string());
    }

    /// Creates the window with `arguments` and shows it; FormShow runs once it is on screen.
    previewer::TForm_MTPrev& start(QStringList arguments = {}) {
        form = std::make_unique<previewer::TForm_MTPrev>(std::move(arguments));
        form->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->FormShown(); }, 5000));
        QCoreApplication::processEvents();
        return *form;
    }

    /// Gives the window its normal state at `size`. A window manager may have maximised it to
    /// the screen; tests that need the view smaller than the zoomed page call this first.
    void useNormalWindowOf(QSize size) {
        form->showNormal();
        form->resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == size; }, 2000));
        QCoreApplication::processEvents();
    }

    /// Runs `action` once the next modal window is up (the action closes it; a failing one
    /// leaves it to be closed here, so that the test goes on).
    static void whenModal(std::function<void(QWidget&)> action) {
        QTimer::singleShot(0, [action = std::move(action)] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            action(*modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was still open";
                dialog->reject();
            }
        });
    }

    /// Chooses `path` in the open dialog the next click on Open brings up.
    void clickOpenChoosing(const QString& path) {
        whenModal([path](QWidget& dialog) {
            // As a user types it: the name field wins over what the list still has selected.
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            static_cast<QDialog&>(dialog).accept(); // QFileDialog's own checks the file
        });
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    }

    /// Types `text` into a field in place of its text and presses Enter.
    static void enter(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const platform::MessageBoxRequest& box : boxes.shown) {
            texts.push_back(box.text);
        }
        return texts;
    }

    bool controlsEnabled() const {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->Panel2, form->SBZoomIn, form->SBZoomOut, form->SBZoomPageWidth,
                 form->SBZoomPage, form->SBPrevPage, form->SBNextPage, form->SBPrint}) {
            if (!control->isEnabled()) {
                return false;
            }
        }
        return true;
    }
    bool controlsDisabled() const {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->Panel2, form->SBZoomIn, form->SBZoomOut, form->SBZoomPageWidth,
                 form->SBZoomPage, form->SBPrevPage, form->SBNextPage, form->SBPrint}) {
            if (control->isEnabled()) {
                return false;
            }
        }
        return true;
    }

    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService useBoxes{boxes};
    testing_support::TempDir folder;
    std::unique_ptr<previewer::TForm_MTPrev> form;
};

} // namespace previewer_tests
