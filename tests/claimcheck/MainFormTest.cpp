// The check utility's window offscreen: layout, start, the minutes field, the tray menu,
// closing, the end of the session and the settings saved at the end.
#include "claimcheck/Application.h"
#include "claimcheck/Crypt32.h"
#include "claimcheck/TerminationSignals.h"
#include "platform/ini/IniFile.h"
#include "tests/claimcheck/CaptionInk.h"
#include "tests/claimcheck/MainFormFixture.h"
#include "tests/platform/ini/FileText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using claimcheck::SettingsFields;
using claimcheck::TMainForm;
using platform::MessageBoxRequest;
using platform::MessageButtons;
using platform::MessageKind;
using platform::MessageResult;

// Each test gets its own program and user folders from the fixture, so what a window saves when it
// goes cannot reach the next test. The order of the fixture's members lets the window go while its
// folders and the recorded message boxes still exist.
class WindowTest : public claimcheck_tests::MainFormTest {};

TEST_F(WindowTest, LayoutCaptionsAndFonts) {
    // Without arguments the window takes the shared settings. Nothing is stored here, so the URL
    // and the minutes in the table below are the defaults.
    TMainForm& window = create();
    // The window is made hidden. Until "Show" is chosen, the program is seen only by its tray
    // icon.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Adjustrack Check Claims Utility"));
    EXPECT_EQ(window.size(), QSize(527, 142));
    // Equal limits keep the user from resizing the window, which the fixed positions below rely
    // on.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(window.font().pixelSize(), 11);

    // One row for each control. What caption is compared with depends on the widget: the text of a
    // label or a button, but the content of an edit field.
    struct Control {
        QWidget* widget;
        QRect geometry;
        QString caption;
        bool bold;
    };
    const Control controls[] = {
        {window.Label5, {184, 8, 163, 19}, "Check Claims Utility", true},
        {window.Label1, {28, 41, 61, 13}, "UserName:", true},
        {window.Username, {98, 38, 121, 21}, "", false},
        {window.Label2, {28, 66, 54, 13}, "Password", true},
        {window.Password, {98, 63, 121, 21}, "", false},
        {window.Label3, {28, 90, 25, 13}, "URL:", true},
        {window.url, {98, 87, 416, 21}, claimcheck::DefaultServiceUrl().c_str(), false},
        {window.BitBtn1, {238, 49, 93, 25}, "Check Now!", true},
        {window.Label4, {28, 114, 139, 13}, "Check Adjustrack every ", true},
        {window.CheckMinutes, {166, 111, 38, 21}, "5", false},
        {window.Label6, {209, 114, 59, 13}, "minute(s).", true},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.widget->metaObject()->className() +
                     (" " + control.caption).toStdString());
        EXPECT_EQ(control.widget->geometry(), control.geometry);
        EXPECT_EQ(control.widget->font().bold(), control.bold);
        // The casts pick the property to compare. A widget that is none of the three kinds would
        // have only its geometry and weight checked.
        if (auto* label = qobject_cast<QLabel*>(control.widget)) {
            EXPECT_EQ(label->text(), control.caption);
        } else if (auto* button = qobject_cast<QPushButton*>(control.widget)) {
            EXPECT_EQ(button->text(), control.caption);
        } else if (auto* field = qobject_cast<QLineEdit*>(control.widget)) {
            EXPECT_EQ(field->text(), control.caption);
        }
    }
    EXPECT_EQ(window.Label5->font().pixelSize(), 16);

    EXPECT_EQ(window.Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.Password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), '*');
    // The shown text is padded with blanks to the field's five places, while text() in the table
    // above gives the bare "5". Tests that look at displayText() must therefore count the blanks.
    EXPECT_EQ(window.CheckMinutes->displayText(), QStringLiteral("5    "));
    EXPECT_EQ(window.CheckMinutes->maxLength(), 5);

    // Tab order: user name, password, URL, "Check Now!", minutes.
    const QWidget* expectedOrder[] = {window.Username, window.Password, window.url, window.BitBtn1,
                                      window.CheckMinutes};
    // Each control is compared with its successor, so the loop ends one short of the last. Where
    // the focus goes after the minutes is not checked.
    for (std::size_t i = 0; i + 1 < std::size(expectedOrder); ++i) {
        const QWidget* next = expectedOrder[i]->nextInFocusChain();
        // Qt's focus chain also holds widgets that cannot take the focus, such as labels. They are
        // passed over, as the Tab key does.
        while (next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        EXPECT_EQ(next, expectedOrder[i + 1]) << i;
    }

    // No close button and no taskbar entry.
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window.windowType(), Qt::Tool);

    // The tray icon and its menu.
    const auto& tray = window.CoolTrayIcon1;
    EXPECT_TRUE(tray.IconVisible());
    EXPECT_EQ(tray.Hint(), QStringLiteral("Adjustrack Check Claims Utility"));
    EXPECT_EQ(tray.IconList(), &window.ImageList2);
    EXPECT_EQ(tray.CycleInterval(), 250);
    EXPECT_TRUE(tray.animating());
    EXPECT_EQ(tray.PopupMenu(), window.PopupMenu1.get());
    QStringList items;
    for (const QAction* item : window.PopupMenu1->actions()) {
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    EXPECT_EQ(items, (QStringList{"Show", "Hide", "-", "Exit"}));
    EXPECT_EQ(window.PopupMenu1->defaultAction(), nullptr);
}

TEST_F(WindowTest, TheBoldCaptionsAreDrawnWithHeavierStrokesThanRegularText) {
    // The faces the program registers at its start, as it registers them.
    claimcheck::PrepareApplication();
    for (const auto& ink : claimcheck_tests::captionInk(create())) {
        SCOPED_TRACE(ink.caption);
        // Without this check a caption that draws nothing would pass the next one, since 0 is not
        // less than 1.35 times 0.
        EXPECT_GT(ink.regular, 0.0);
        // With regular ink of 100 the bold caption needs at least 135. A regular face thickened by
        // about a quarter reaches only some 125 and fails.
        EXPECT_GE(ink.bold, claimcheck_tests::kBoldInkFactor * ink.regular)
            << "bold " << ink.bold << ", regular " << ink.regular;
    }
}

TEST_F(WindowTest, TheStartRemovesWhatAKilledSaveLeftBehind) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // A reference to the fixture's own folder, because the files must lie where the window
        // made below looks for its settings.
        const testing_support::TempDir& folder;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"shared", {}, program, {".ATData.ini.k3J9xQ"}},
        {"per user", perUserArguments(), user, {".CUserP.ini.Zz09aB", ".UserP.ini.q1w2e3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : c.left) {
            c.folder.write(name, std::string("[Adjustrack]\nATPass=1;2;3;\n"));
        }
        // This name has the same shape and ending as the leftovers but belongs to no settings
        // file. It shows that the removal goes by the settings files' names and not by the pattern
        // alone.
        const auto unrelated = c.folder.write(".other.ini.k3J9xQ", std::string("kept"));
        create(c.arguments);
        // Looked at while the window still lives, so the removal is the work of the start and not
        // of the save at the window's end.
        for (const auto& name : c.left) {
            EXPECT_FALSE(std::filesystem::exists(c.folder / name)) << name;
        }
        EXPECT_TRUE(std::filesystem::exists(unrelated));
        // The window saves as it goes. Ending it here keeps that save inside its own case, before
        // the next window starts.
        form.reset();
    }
}

TEST_F(WindowTest, StartLoadsTheSettingsAndStartsTheCountdown) {
    // Stored before the window is made, because the constructor is what loads the settings.
    storeShared({"jane", "pa ss", "https://claims.example/api", "15"});
    TMainForm& window = create();
    EXPECT_EQ(window.Username->text(), QStringLiteral("jane"));
    EXPECT_EQ(window.Password->text(), QStringLiteral("pa ss"));
    EXPECT_EQ(window.url->text(), QStringLiteral("https://claims.example/api"));
    EXPECT_EQ(window.CheckMinutes->displayText(), QStringLiteral("15   "));
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());
    // The interval is in milliseconds: 15 minutes are 15 * 60000 = 900000.
    EXPECT_EQ(window.CheckClaimTimer->Interval(), 15 * 60000);
    // The balloon's ten seconds are set from the start, but its timer stays off while no balloon
    // is shown.
    EXPECT_FALSE(window.BalloonTimer->Enabled());
    EXPECT_EQ(window.BalloonTimer->Interval(), 10000);
    EXPECT_FALSE(window.SessionEnding);
    EXPECT_TRUE(boxes.shown.empty());
    // Starting only begins the countdown. The connection is not probed before a check is due or
    // asked for.
    EXPECT_EQ(probe->calls, 0);
}

TEST_F(WindowTest, AStoredPasswordThatCannotBeReadLeavesTheProgramWithoutChecks) {
    platform::IniFile(program / "ATData.ini").writeString("Adjustrack", "ATUSER", "jane");
    // A stored password is a row of numbers, each closed by a semicolon. A lone semicolon closes a
    // number without digits, and the conversion fails with the message expected below.
    platform::IniFile(program / "ATData.ini").writeString("Adjustrack", "ATPass", ";");
    TMainForm& window = create();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              (MessageBoxRequest{"'' is not a valid integer value.", "Adjustrack Check Utility",
                                 MessageKind::Error, MessageButtons::Ok}));
    // The user name is taken over before the password fails, and the minutes would come after it.
    // That is why the name is filled in while the minutes field below shows five blanks.
    EXPECT_EQ(window.Username->text(), QStringLiteral("jane"));
    EXPECT_EQ(window.CheckMinutes->displayText(), QStringLiteral("     "));
    // No minutes were loaded, so there is no interval to count down and no check will run by
    // itself.
    EXPECT_FALSE(window.CheckClaimTimer->Enabled());
    EXPECT_TRUE(window.CoolTrayIcon1.IconVisible());
    // The remaining steps did not run: the window keeps its close button.
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(WindowTest, EveryChangeOfTheMinutesRestartsTheCountdown) {
    TMainForm& window = create();
    struct Case {
        const char* typed;
        bool running;
        // 64 bits wide, because the longest entry gives 99999 * 60000 = 5999940000 milliseconds,
        // more than a 32-bit integer holds.
        std::int64_t interval;
        // Null when the entry must not bring up a message box.
        const char* error;
    };
    // The order of the rows matters, as they share one window. The empty entry keeps the 2 minutes
    // of the row before it, and "1 2" stops the timer but leaves the 99999 minutes of its
    // predecessor as the interval.
    const Case rows[] = {
        {"2", true, 2 * 60000, nullptr},
        {"", true, 2 * 60000, nullptr}, // all digits deleted: the countdown goes on as it was
        {"0", false, 0, nullptr},
        {"99999", true, 99999LL * 60000, nullptr},
        {"1 2", false, 99999LL * 60000, "'1 2' is not a valid integer value."},
        {"30", true, 30 * 60000, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        // Boxes add up over the rows, so the record is emptied before each one to count only its
        // own.
        boxes.shown.clear();
        window.CheckMinutes->setText(QString::fromLatin1(row.typed));
        EXPECT_EQ(window.CheckClaimTimer->Enabled(), row.running);
        EXPECT_EQ(window.CheckClaimTimer->Interval(), row.interval);
        if (row.error == nullptr) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, row.error);
            EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
        }
    }

    // Typing restarts the countdown at each key.
    window.CheckMinutes->setText(QString());
    window.CheckMinutes->setFocus();
    // The field is padded with blanks, so the cursor is put in the first place to make the typed
    // digits start there.
    window.CheckMinutes->setCursorPosition(0);
    QTest::keyClick(window.CheckMinutes, Qt::Key_4);
    EXPECT_EQ(window.CheckClaimTimer->Interval(), 4 * 60000);
    QTest::keyClick(window.CheckMinutes, Qt::Key_5);
    // The second key makes the text "45", so the interval goes from 4 minutes to 45 and does not
    // become 5.
    EXPECT_EQ(window.CheckClaimTimer->Interval(), 45 * 60000);
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());
    // A letter is refused by the field itself, so the text stays at 45.
    QTest::keyClick(window.CheckMinutes, Qt::Key_A);
    EXPECT_EQ(window.CheckMinutes->displayText(), QStringLiteral("45   "));
}

TEST_F(WindowTest, ActivationAndShowKeepWhatIsTypedAndTakeWhatOthersStored) {
    storePerUser({"stored", "pw", "https://claims.example/api", "5"});
    TMainForm& window = create(perUserArguments());
    struct Case {
        const char* name;
        std::function<void()> reload;
    };
    const Case rows[] = {
        {"activation",
         [&window] {
             // In this row the window has not been shown yet. The activation event is also sent by
             // hand, so the reload does not depend on the platform activating a hidden window.
             QApplication::setActiveWindow(&window);
             QEvent activate(QEvent::WindowActivate);
             QApplication::sendEvent(&window, &activate);
         }},
        {"show",
         [&window] {
             window.Show1->trigger();
         }},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        // The text differs between the rows, so a name left over from the first row cannot satisfy
        // the second.
        const QString typed = QStringLiteral("typed at ") + QString::fromLatin1(row.name);
        window.Username->setText(typed);
        // Someone else stores other values, the user name too: the typed one stays, the
        // untouched fields take theirs.
        const std::string elsewhere = std::string("https://other.example/") + row.name;
        storePerUser({"stored by someone else", "other pw", elsewhere, "9"});
        row.reload();
        EXPECT_EQ(window.Username->text(), typed) << window.Username->text().toStdString();
        EXPECT_EQ(window.Password->text().toStdString(), "other pw");
        EXPECT_EQ(window.url->text().toStdString(), elsewhere);
        EXPECT_EQ(window.CheckMinutes->displayText().toStdString(), "9    ");
    }
    EXPECT_TRUE(window.isVisible());

    // Typed back to the text of its last load, the field is the file's again.
    window.Username->setText(QStringLiteral("stored"));
    window.Show1->trigger();
    // The name was last loaded as "stored", and both reloads above kept the typed text instead of
    // taking the file's. With "stored" back in the field it counts as untouched, and the reload
    // takes the name now in the file.
    EXPECT_EQ(window.Username->text().toStdString(), "stored by someone else");

    // Minimizing hides the window into the tray; "Show" brings it back in its normal state.
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(window.isVisible());
    window.Show1->trigger();
    EXPECT_TRUE(window.isVisible());
    // Showing alone is not enough after minimizing, as a window can be visible and still carry the
    // minimized state.
    EXPECT_FALSE(window.isMinimized());
    window.Hide1->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WindowTest, ExitAsksFirst) {
    const MessageBoxRequest question{
        "Are you sure you want to close the\r\nAdjustrack Claim Check Utility?",
        "Adjustrack Check Utility", MessageKind::Confirmation, MessageButtons::YesNo};
    TMainForm& window = create();

    // From the tray while the window is hidden, as usual.
    boxes.answerWith(MessageResult::No);
    window.Exit1->trigger();
    // Comparing the whole list checks the wording, the title, the kind and the buttons, and also
    // that the question came exactly once.
    EXPECT_EQ(boxes.shown, std::vector<MessageBoxRequest>{question});

    boxes.shown.clear();
    window.Show1->trigger();
    window.Exit1->trigger();
    EXPECT_EQ(boxes.shown, std::vector<MessageBoxRequest>{question});
    // The answer is still No, so the window must stay open and the countdown below must go on.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.CheckClaimTimer->Enabled());

    boxes.shown.clear();
    boxes.answerWith(MessageResult::Yes);
    window.Exit1->trigger();
    EXPECT_EQ(boxes.shown, std::vector<MessageBoxRequest>{question});
    EXPECT_FALSE(window.isVisible());
}

// Counts the requests to end the program (QCoreApplication::quit) while it lives, and
// refuses them.
class QuitRequests final : public QObject {
public:
    // A filter on the application object sees the events of every object in its thread, hence the
    // check of the receiver below. Qt drops the filter when this object is destroyed.
    QuitRequests() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit) {
            ++count;
            // Returning true stops the event here. The request is counted, but the event loop
            // keeps running.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(WindowTest, TheCloseBoxHidesTheWindowIntoTheTray) {
    struct Case {
        const char* name;
        std::function<void(TMainForm&)> close;
    };
    const Case cases[] = {
        {"close event",
         [](TMainForm& window) {
             // A bare close event reaches only the window's handler, without the work
             // QWidget::close() does around it, so the hiding must come from the handler.
             QCloseEvent close;
             QApplication::sendEvent(&window, &close);
         }},
        {"close of its window",
         [](TMainForm& window) {
             // The window handle exists only once the window has been created on the platform,
             // which "Show" before each case takes care of.
             window.windowHandle()->close();
         }},
        {"close of the widget",
         [](TMainForm& window) {
             window.close();
         }},
    };
    TMainForm& window = create();
    // Were the window asked, it would close and end the program.
    boxes.answerWith(MessageResult::Yes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has hidden the window, so each one starts by showing it again.
        window.Show1->trigger();
        ASSERT_TRUE(window.isVisible());
        // In the program's event loop, where a request to end the program would take effect.
        QuitRequests quits;
        // Queued before the loop starts and run as soon as it does. The references it captures
        // stay valid, because exec() returns before this round of the loop ends.
        QTimer::singleShot(0, &window, [&] {
            c.close(window);
            // Ends the loop directly, without the Quit event that quit() sends, so the test's own
            // way out is not counted.
            QCoreApplication::exit();
        });
        QApplication::exec();
        // Qt can ask a program to quit once its last window is closed. For a program that lives on
        // in the tray, no such request may come.
        EXPECT_EQ(quits.count, 0);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(window.CheckClaimTimer->Enabled());
        EXPECT_TRUE(window.CoolTrayIcon1.IconVisible());
    }
    // "Show" brings it back.
    window.Show1->trigger();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowTest, TheEndOfTheSessionClosesWithoutAsking) {
    TMainForm& window = create();
    window.Show1->trigger();
    // The answer No is a trap: if the window asked, it would stay open and the checks at the end
    // would fail.
    boxes.answerWith(MessageResult::No);
    EXPECT_TRUE(window.WMQueryEndSession());
    // The query only gives consent. The window must stay as it is until the end of the session is
    // confirmed, since that end may still be called off.
    EXPECT_TRUE(window.isVisible());
    window.WMEndSession();
    EXPECT_TRUE(window.SessionEnding);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WindowTest, TerminationSignalsEndTheProgramAsTheEndOfTheSessionDoes) {
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        // Made anew in each round. Its destruction gives the signals back their default action,
        // which the child process at the end depends on.
        claimcheck::TerminationSignals endSignals;
        TMainForm& window = create(perUserArguments());
        endSignals.setOnSignal([&window] { window.WMEndSession(); });
        window.Show1->trigger();
        // Activation loads the stored settings; what is typed after it is the window's own.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.Username->setText(QStringLiteral("typed before the signal"));

        // The signal goes to the test process itself. Without the handling set up above it would
        // end the whole test run.
        ASSERT_EQ(::kill(::getpid(), signalNumber), 0);
        // The callback's effect is awaited with the event loop running, because it need not have
        // happened by the time kill() returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.SessionEnding; }, 10000));
        EXPECT_FALSE(window.isVisible());
        // The window saves its settings as it is destroyed, so it has to go before they are read
        // back below.
        form.reset();

        SettingsFields saved;
        claimcheck::Settings(perUserArguments(), program.path()).LoadSettings(saved);
        EXPECT_EQ(saved.Username, "typed before the signal");
        EXPECT_TRUE(boxes.shown.empty());
    }
    // Handled no more: the default action again, seen in a child that inherits it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // If SIGTERM has its default action, raise() ends the child at once. Otherwise the child
    // leaves with status 0 through _exit(), which skips the destructors of the static objects
    // copied from the parent, such as the certificates' folder.
    if (child == 0) {
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Only death by the signal itself passes. A child that survived raise() has exited normally,
    // and WIFSIGNALED is false for it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST_F(WindowTest, TheSettingsAreSavedWhenTheWindowGoes) {
    struct Case {
        const char* name;
        bool perUser;
        std::filesystem::path file;
        std::string section;
    };
    const Case rows[] = {
        {"shared", false, program / "ATData.ini", "Adjustrack"},
        {"per user", true, user / "CUserP.ini", "Jane"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TMainForm& window = create(row.perUser ? perUserArguments() : std::vector<std::string>{});
        window.Username->setText(QStringLiteral("typed"));
        window.Password->setText(QStringLiteral("pw"));
        window.url->setText(QStringLiteral("https://claims.example/x"));
        window.CheckMinutes->setText(QStringLiteral("7"));
        // Destroying the window is the save under test. Nothing has been written for the typed
        // values by a separate call before this.
        form.reset();

        SettingsFields saved;
        claimcheck::Settings(row.perUser ? perUserArguments() : std::vector<std::string>{},
                             program.path())
            .LoadSettings(saved);
        EXPECT_EQ(saved, (SettingsFields{"typed", "pw", "https://claims.example/x", "7"}));
        const platform::IniFile file(row.file);
        // Read from the file directly and not through Settings, so a mistake made alike in saving
        // and loading would show. The "?" stands out if the key is absent.
        EXPECT_EQ(file.readString(row.section, "CheckMinutes", "?"), "7");
        // The password is stored in its encoded form, never as the typed text.
        EXPECT_EQ(file.readString(row.section, "ATPass", "?"), claimcheck::EncodePassword("pw"));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WindowTest, AFailedSaveAtTheEndIsToldAndLeavesTheOldFileWhole) {
    storeShared({"stored user", "stored pw", "https://claims.example/api", "5"});
    const auto file = program / "ATData.ini";
    const std::string before = ini_tests::fileText(file);
    TMainForm& window = create();
    // The longer name makes the new file larger than the old one, and so larger than the limit set
    // below.
    window.Username->setText(QStringLiteral("a user name long enough to outgrow the file limit"));

    // The disk fills up at the size of the old file: every write of a larger one fails.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead, as it would on a full disk.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as copied, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    form.reset();
    // Put back before the checks, because the limit holds for every file the process writes, the
    // test's own output included. The limit goes first and the handler second, so no write can
    // meet the small limit with the default action in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Unable to write to " + file.string() + ".");
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(ini_tests::fileText(file), before);
    const auto leftovers = std::distance(std::filesystem::directory_iterator(program.path()),
                                         std::filesystem::directory_iterator());
    // The one entry is ATData.ini itself, so the failed save has left no partly written file
    // beside it.
    EXPECT_EQ(leftovers, 1);
}

} // namespace
