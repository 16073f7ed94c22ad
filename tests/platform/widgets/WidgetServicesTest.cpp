// Message boxes on QMessageBox, the busy cursor, the event-handler guard and the window fonts.
#include "platform/core/Errors.h"
#include "platform/gdi/WindowsFonts.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/EventHandler.h"
#include "platform/widgets/QtMessageBoxService.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::MessageButtons;
using platform::MessageKind;
using platform::MessageResult;

class WidgetServicesTest : public tray_tests::QtTest {};

// Presses the button with `caption` of the box that is open then, and reports what it showed.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

void pressWhenShown(const QString& caption, BoxSeen& seen) {
    QTimer::singleShot(0, [caption, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon(), {}};
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text().remove('&');
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove('&') == caption) {
                button->click();
            }
        }
    });
}

TEST_F(WidgetServicesTest, MessageBoxesShowTheRequestAndAnswerWithThePressedButton) {
    struct Case {
        MessageKind kind;
        MessageButtons buttons;
        const char* press;
        QMessageBox::Icon icon;
        QStringList shownButtons;
        MessageResult result;
    };
    const Case rows[] = {
        {MessageKind::Error,
         MessageButtons::Ok,
         "OK",
         QMessageBox::Critical,
         {"OK"},
         MessageResult::Ok},
        {MessageKind::Warning,
         MessageButtons::Ok,
         "OK",
         QMessageBox::Warning,
         {"OK"},
         MessageResult::Ok},
        {MessageKind::Confirmation,
         MessageButtons::YesNo,
         "No",
         QMessageBox::Question,
         {"Yes", "No"},
         MessageResult::No},
        {MessageKind::Confirmation,
         MessageButtons::YesNo,
         "Yes",
         QMessageBox::Question,
         {"Yes", "No"},
         MessageResult::Yes},
    };
    platform::QtMessageBoxService service;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.press);
        BoxSeen seen;
        pressWhenShown(QString::fromLatin1(row.press), seen);
        const auto result =
            service.show({"line one\r\n<b>two</b>", "Caption", row.kind, row.buttons});
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(seen.title, QStringLiteral("Caption"));
        EXPECT_EQ(seen.text, QStringLiteral("line one\r\n<b>two</b>"));
        EXPECT_EQ(seen.icon, row.icon);
        EXPECT_EQ(seen.buttons, row.shownButtons);
    }
}

TEST_F(WidgetServicesTest, TheBusyCursorLastsForItsScopeAndNests) {
    EXPECT_FALSE(platform::TBusyCursor::shown());
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        const platform::TBusyCursor busy;
        EXPECT_TRUE(platform::TBusyCursor::shown());
        try {
            const platform::TBusyCursor inner;
            throw platform::Exception("ends the work");
        } catch (const platform::Exception&) {
        }
        EXPECT_TRUE(platform::TBusyCursor::shown());
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WidgetServicesTest, AFailureInAnEventHandlerIsShownInTheStandardErrorBox) {
    platform::RecordingMessageBoxService boxes;
    const platform::ScopedMessageBoxService use(boxes);
    platform::setApplicationTitle("Title");
    bool after = false;
    platform::runEventHandler(
        [] { throw platform::EConvertError("'x' is not a valid integer value"); });
    platform::runEventHandler([] { throw platform::EAbort(); });
    platform::runEventHandler([&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              (platform::MessageBoxRequest{"'x' is not a valid integer value.", "Title",
                                           MessageKind::Error, MessageButtons::Ok}));
}

TEST_F(WidgetServicesTest, RegistersTheWindowsFacesWhenTheyAreThere) {
    EXPECT_TRUE(platform::registerWindowsFonts("/nonexistent/fonts").isEmpty());
    if (!std::filesystem::exists(platform::kWineFontFolder)) {
        GTEST_SKIP() << "no faces in " << platform::kWineFontFolder;
    }
    const QStringList families = platform::registerWindowsFonts();
    EXPECT_TRUE(families.contains("Tahoma")) << families.join(", ").toStdString();
    EXPECT_TRUE(families.contains("MS Sans Serif")) << families.join(", ").toStdString();
    EXPECT_TRUE(QFontDatabase::families().contains("Tahoma"));
}

// A folder holds what it holds: files named like faces that are not, or that end where their
// table directory says more follows, are passed over, and the faces beside them still count.
TEST_F(WidgetServicesTest, PassesOverFilesThatAreNoFaces) {
    const std::filesystem::path regular = "/usr/share/fonts/truetype/liberation2/"
                                          "LiberationSans-Regular.ttf";
    if (!std::filesystem::exists(regular)) {
        GTEST_SKIP() << "no " << regular;
    }
    const testing_support::TempDir folder;
    std::filesystem::copy_file(regular, folder / "LiberationSans-Regular.ttf");
    folder.write("notes.ttf", std::string("not a face at all"));
    // A header announcing 65,535 tables, then nothing.
    folder.write("many-tables.ttf", std::vector<unsigned char>{0, 1, 0, 0, 0xFF, 0xFF, 0, 0});
    // One table, an OS/2 table placed far past the end of the file.
    folder.write("os2-past-the-end.ttf",
                 std::vector<unsigned char>{0,    1,    0,    0,    0,   1,   0, 0,   0, 0,
                                            0,    0,    'O',  'S',  '/', '2', 0, 0,   0, 0,
                                            0xFF, 0xFF, 0xFF, 0xF0, 0,   0,   0, 0x60});
    // One table, a name table whose one record reaches past the table's end.
    folder.write("name-past-the-end.ttf",
                 std::vector<unsigned char>{0,   1,   0,   0,   0, 1, 0,    0,    0, 0,  0, 0,
                                            'n', 'a', 'm', 'e', 0, 0, 0,    0,    0, 0,  0, 28,
                                            0,   0,   0,   18,  0, 0, 0,    1,    0, 18, 0, 3,
                                            0,   1,   4,   9,   0, 1, 0xFF, 0xF0, 0, 0});
    const QString path = QString::fromStdString(folder.path().string());
    platform::WindowsFaces faces(path);
    EXPECT_FALSE(faces.registerFamily(QStringLiteral("Not A Face")));
    EXPECT_TRUE(faces.registerFamily(QStringLiteral("liberation sans")));
    EXPECT_EQ(platform::registerWindowsFonts(path), QStringList{"Liberation Sans"});
}

} // namespace
