#include "claimcheck/Unit1.h"

#include "assignment_api/AssignmentPortType.h"
#include "claimcheck/PendingText.h"
#include "claimcheck/TrayIconPictures.h"
#include "platform/core/Errors.h"
#include "platform/core/IntegerText.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Trimmed.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/EventHandler.h"
#include "platform/widgets/ScreenFont.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSessionManager>

#include <utility>

namespace claimcheck {

namespace {

constexpr int kMinutesToMs = 60000;

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

std::string text(const QLineEdit* field) {
    return field->text().toStdString();
}

// The minutes field as shown: its unfilled places are blanks, and a blank between two digits
// must stay visible to the conversion.
std::string shownText(const QLineEdit* field) {
    // With 1 and 2 typed around an empty place, text() would drop the blank and give "12", while
    // displayText() gives "1 2  ", which the conversion can refuse.
    return field->displayText().toStdString();
}

// The password field shows "*" for every character, whatever the style's own choice.
class AsteriskPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Sized in pixels rather than points, so that the text keeps its proportion to the pixel geometry
// in createControls at any screen resolution.
QFont windowFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

std::int64_t CheckInterval(const std::string& minutesText) {
    return static_cast<std::int64_t>(platform::strToInt(platform::trimmed(minutesText, " "))) *
           kMinutesToMs;
}

std::string OfflineText(const std::string& probeUrl) {
    return "Not checked: this computer seems to be offline (no answer from " + probeUrl + ").";
}

TMainForm::TMainForm(std::vector<std::string> arguments, std::filesystem::path programFolder,
                     std::unique_ptr<platform::ConnectivityProbe> probe)
    : ImageList1(EyesPictures())
    , ImageList2(GlobePictures())
    , settings_(std::move(arguments), std::move(programFolder))
    , probe_(std::move(probe)) {
    // A save killed half-way left its temporary file (full settings, password included).
    settings_.removeStaleTemporaryFiles();
    if (!probe_) {
        probe_ = std::make_unique<platform::InternetProbe>(
            platform::InternetProbe::Options{platform::applicationTitle()});
    }
    createControls();
    createTrayIcon();
    // The fields as made (the minutes padded with blanks) are no edit of the user's.
    edits_.loaded(fields());
    platform::runEventHandler([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
    // Called from the destructor body, while the fields, settings and timers still exist: members
    // are destroyed after the body, and the child controls later still, by QWidget's destructor.
    FormDestroy();
}

void TMainForm::createControls() {
    setWindowTitle(QStringLiteral("Adjustrack Check Claims Utility"));
    setWindowIcon(ImageList2.picture(0));
    platform::keepFontForScreen(*this, windowFont(11, false));
    setFixedSize(527, 142);

    const auto label = [this](const char* caption, int left, int top, int width, int height,
                              int pixelSize = 11) {
        auto* control = new QLabel(QString::fromLatin1(caption), this);
        control->setGeometry(left, top, width, height);
        platform::keepFontForScreen(*control, windowFont(pixelSize, true));
        return control;
    };
    const auto field = [this](int left, int top, int width) {
        auto* control = new QLineEdit(this);
        control->setGeometry(left, top, width, 21);
        return control;
    };

    // Made in tab order: the fields first, then the button, then the minutes.
    Label5 = label("Check Claims Utility", 184, 8, 163, 19, 16);
    Label1 = label("UserName:", 28, 41, 61, 13);
    Username = field(98, 38, 121);
    Label2 = label("Password", 28, 66, 54, 13);
    Password = field(98, 63, 121);
    Password->setEchoMode(QLineEdit::Password);
    Label3 = label("URL:", 28, 90, 25, 13);
    url = field(98, 87, 416);
    BitBtn1 = new QPushButton(QStringLiteral("Check Now!"), this);
    BitBtn1->setGeometry(238, 49, 93, 25);
    platform::keepFontForScreen(*BitBtn1, windowFont(11, true));
    Label4 = label("Check Adjustrack every ", 28, 114, 139, 13);
    CheckMinutes = field(166, 111, 38);
    CheckMinutes->setInputMask(QStringLiteral("00000; "));
    CheckMinutes->setText(QString());
    Label6 = label("minute(s).", 209, 114, 59, 13);

    // Made after the fields, so that it is deleted after them.
    auto* asterisks = new AsteriskPasswordStyle;
    asterisks->setParent(this);
    Password->setStyle(asterisks);

    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { platform::runEventHandler([this] { BitBtn1Click(); }); });
    connect(CheckMinutes, &QLineEdit::textChanged, this,
            [this] { platform::runEventHandler([this] { CheckMinutesChange(); }); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        // Agreeing means leaving the manager alone: no cancel(), no interaction.
        if (WMQueryEndSession()) {
            WMEndSession();
        }
    });
}

void TMainForm::createTrayIcon() {
    PopupMenu1 = std::make_unique<QMenu>();
    Show1 = PopupMenu1->addAction(QStringLiteral("Show"));
    Hide1 = PopupMenu1->addAction(QStringLiteral("Hide"));
    N1 = PopupMenu1->addSeparator();
    Exit1 = PopupMenu1->addAction(QStringLiteral("Exit"));
    // The inner lambda copies the member pointer, because the parameter is gone by the time the
    // menu item is chosen.
    const auto handle = [this](QAction* item, void (TMainForm::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] {
            platform::runEventHandler([this, handler] { (this->*handler)(); });
        });
    };
    handle(Show1, &TMainForm::Show1Click);
    handle(Hide1, &TMainForm::Hide1Click);
    handle(Exit1, &TMainForm::Exit1Click);

    // The icon is given the address of a member. Both lists and the menu are declared before
    // CoolTrayIcon1, so they are destroyed after it; keep that order.
    CoolTrayIcon1.setIconList(&ImageList2);
    CoolTrayIcon1.setCycleInterval(kGlobeFrameMs);
    CoolTrayIcon1.setCycleIcons(true);
    CoolTrayIcon1.setHint(QString::fromLatin1(kStartHint));
    CoolTrayIcon1.setPopupMenu(PopupMenu1.get());
    // Shown last, so that the icon first appears with its pictures, hint and menu in place.
    CoolTrayIcon1.setIconVisible(true);
}

SettingsFields TMainForm::fields() const {
    return {text(Username), text(Password), text(url), shownText(CheckMinutes)};
}

void TMainForm::showFields(const SettingsFields& values, const SettingsFieldSet& chosen) {
    if (chosen.Username) {
        Username->setText(qt(values.Username));
    }
    if (chosen.Password) {
        Password->setText(qt(values.Password));
    }
    if (chosen.url) {
        url->setText(qt(values.url));
    }
    if (chosen.CheckMinutes) {
        CheckMinutes->setText(qt(values.CheckMinutes));
    }
}

void TMainForm::LoadSettings() {
    // A reload keeps what the user typed; the fields left alone take what the file holds now,
    // so a change made there by someone else still comes in.
    const SettingsFieldSet fromFile = edits_.edited(fields()).complement();
    SettingsFields values = fields();
    const auto show = [&] {
        showFields(values, fromFile);
        edits_.loaded(fields(), fromFile);
    };
    try {
        settings_.LoadSettings(values);
    } catch (...) {
        // The fields read before the failure are set, the others keep their values.
        show();
        throw;
    }
    show();
}

void TMainForm::SaveSettings() {
    const SettingsFields values = fields();
    settings_.SaveSettings(values);
    edits_.saved(values);
}

void TMainForm::saveEditedSettings() {
    const SettingsFields values = fields();
    const SettingsFieldSet edited = edits_.worthSaving(values);
    if (edited.empty()) {
        return;
    }
    try {
        settings_.SaveSettings(values, edited);
    } catch (...) {
        // Told once; the end of the program tries again.
        edits_.refused(values);
        throw;
    }
    edits_.saved(values, edited);
}

void TMainForm::FormCreate() {
    SessionEnding = false;
    // Both timers are made before the settings load, because the handlers that loading and polling
    // set off use them.
    BalloonTimer = std::make_unique<platform::TSimpleTimer>(kBalloonSeconds * 1000, [this] {
        platform::runEventHandler([this] { BalloonTimer_Timer(); });
    });
    CheckClaimTimer = std::make_unique<platform::TSimpleTimer>(
        1000, [this] { platform::runEventHandler([this] { CheckClaimTimer_Timer(); }); });
    try {
        LoadSettings();
    } catch (const std::exception& failure) {
        // The program still runs with its tray icon, but without automatic checks.
        platform::showApplicationError(failure);
        // Returning here also skips the minimize hook and the window flags below, so the window
        // keeps its ordinary frame and minimizes normally.
        return;
    }
    minimizeHooked_ = true;
    // Replaces the initial 1000 ms. Text that is not a whole number throws here, before Start and
    // before the window flags are set.
    CheckClaimTimer->setInterval(CheckInterval(shownText(CheckMinutes)));
    CheckClaimTimer->Start();
    // Nearest to removing Move, Size and Close from the system menu: no close button where the
    // window manager follows the hint (the size is fixed already). The program ends through the
    // tray menu's "Exit".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    // No taskbar entry: the window lives in the notification area.
    setWindowFlag(Qt::Tool, true);
}

void TMainForm::FormActivate() {
    LoadSettings();
}

bool TMainForm::FormCloseQuery() {
    if (SessionEnding) {
        return true;
    }
    return platform::showMessage(kCloseQuestion, platform::MessageKind::Confirmation,
                                 platform::MessageButtons::YesNo) == platform::MessageResult::Yes;
}

void TMainForm::FormDestroy() {
    // An exception leaving the destructor would terminate the program, so the save runs inside the
    // handler wrapper.
    platform::runEventHandler([this] { SaveSettings(); });
    if (BalloonTimer) {
        BalloonTimer->Stop();
        BalloonTimer.reset();
    }
    if (CheckClaimTimer) {
        CheckClaimTimer->Stop();
        CheckClaimTimer.reset();
    }
}

void TMainForm::BitBtn1Click() {
    const QScopedValueRollback<bool> asked(checkAskedFor_, true);
    CheckClaimTimer_Timer();
}

void TMainForm::CheckMinutesChange() {
    const std::string minutes(platform::trimmed(shownText(CheckMinutes), " "));
    if (minutes.empty() || !CheckClaimTimer) {
        return;
    }
    CheckClaimTimer->Stop();
    CheckClaimTimer->setInterval(CheckInterval(minutes));
    CheckClaimTimer->Start();
}

void TMainForm::Show1Click() {
    if (perUser()) {
        LoadSettings();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame includes the title bar, so the whole window is centred, not just its contents.
        // Without a primary screen the window keeps its position.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // After AppMinimize the window is hidden but still minimized; showNormal clears that state,
    // which show() would keep.
    showNormal();
    raise();
    activateWindow();
}

void TMainForm::Hide1Click() {
    hide();
}

void TMainForm::Exit1Click() {
    exitRequested_ = true;
    close();
    exitRequested_ = false;
}

void TMainForm::AppMinimize() {
    Hide1Click();
}

bool TMainForm::InternetAvailable() {
    return probe_->InternetAvailable(settings_.probeUrl());
}

void TMainForm::CheckClaimTimer_Timer() {
    if (perUser()) {
        LoadSettings();
    }
    CheckClaimTimer->Stop();
    // What the check sends is kept at once: the next reload or a program that never reaches its
    // end must not lose it. A save that fails is told, and the check goes on.
    platform::runEventHandler([this] { saveEditedSettings(); });
    if (InternetAvailable()) {
        const platform::TBusyCursor busy;
        HTTPRIO1.SetUserName(text(Username));
        HTTPRIO1.SetPassword(text(Password));
        // Throws for a scheme other than http or https: the cycle ends here with the error box,
        // and automatic checks stay stopped as after a failed call.
        HTTPRIO1.SetURL(text(url));
        if (!Username->text().isEmpty() && !askForPendingAssignments()) {
            return;
        }
    } else if (checkAskedFor_) {
        showOffline();
    }
    CheckClaimTimer->Start();
}

bool TMainForm::askForPendingAssignments() {
    const assignment::GetPendingAssignmentsRequest request;
    std::unique_ptr<assignment::GetPendingAssignmentsResponse> answer;
    try {
        answer = assignment::GetAssignmentPortType(HTTPRIO1)->GetPendingAssignments(request);
        if (!answer) {
            // Nothing to count: told like any other failed call rather than read as "none".
            throw platform::Exception(kNoAnswerMessage);
        }
    } catch (const std::exception& failure) {
        platform::showMessage(kFailedCallText + std::string(failure.what()),
                              platform::MessageKind::Warning, platform::MessageButtons::Ok);
        return false;
    }
    // Reached only with an answer, so a failed call leaves the tray icon showing the previous
    // result.
    const std::size_t count = answer->assignment.size();
    if (count == 0) {
        showIdle();
    } else {
        showPending(count);
    }
    return true;
}

void TMainForm::showIdle() {
    CoolTrayIcon1.hideBalloon();
    CoolTrayIcon1.setHint(QString::fromLatin1(kIdleHint));
    // 31 pictures at 250 ms make one turn of the globe in 7.75 seconds.
    CoolTrayIcon1.setCycleInterval(kGlobeFrameMs);
    CoolTrayIcon1.setCycleIcons(true);
    CoolTrayIcon1.setIconList(&ImageList2);
    CoolTrayIcon1.setIconIndex(0);
}

void TMainForm::showPending(std::size_t count) {
    CoolTrayIcon1.setCycleInterval(kEyesFrameMs);
    CoolTrayIcon1.setIconList(&ImageList1);
    // The globe's index can reach 30 while the eyes end at 7, so the index goes back to 0 along
    // with the change of list.
    CoolTrayIcon1.setIconIndex(0);
    CoolTrayIcon1.setCycleIcons(true);
    const QString pending = qt(PendingText(count));
    CoolTrayIcon1.showBalloon(QString::fromLatin1(kBalloonTitle), pending,
                              platform::TBalloonIcon::biInformation, kBalloonSeconds);
    CoolTrayIcon1.setHint(pending);
    // Runs for the same 10 seconds given to the balloon and then hides it through
    // BalloonTimer_Timer.
    BalloonTimer->Start();
}

void TMainForm::showOffline() {
    // Told, not asked: a box would hold the window until someone answers it. The tray state
    // stays that of the last answer.
    CoolTrayIcon1.showBalloon(QString::fromLatin1(kBalloonTitle),
                              qt(OfflineText(settings_.probeUrl())),
                              platform::TBalloonIcon::biWarning, kBalloonSeconds);
    BalloonTimer->Start();
}

void TMainForm::BalloonTimer_Timer() {
    // Stopped at its first tick, so that one balloon gets one hide.
    BalloonTimer->Stop();
    CoolTrayIcon1.hideBalloon();
}

bool TMainForm::WMQueryEndSession() {
    return true;
}

void TMainForm::WMEndSession() {
    // Set before close(), which runs closeEvent at once; FormCloseQuery reads the flag there and
    // skips the question.
    SessionEnding = true;
    close();
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        platform::runEventHandler([this] { FormActivate(); });
    }
    // Must still run for every event, since QWidget::event is what dispatches to changeEvent and
    // closeEvent.
    return QWidget::event(event);
}

void TMainForm::changeEvent(QEvent* event) {
    // A state change also arrives on restoring or maximizing, hence the isMinimized check.
    if (event->type() == QEvent::WindowStateChange && minimizeHooked_ && isMinimized()) {
        platform::runEventHandler([this] { AppMinimize(); });
    }
    QWidget::changeEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!exitRequested_ && !SessionEnding) {
        // The window manager's close box (or its keyboard shortcut) is no way to end a program
        // that lives in the tray: it takes the window there, as minimizing does.
        event->ignore();
        platform::runEventHandler([this] { Hide1Click(); });
        return;
    }
    bool mayClose = false;
    platform::runEventHandler([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing the window ends the program; a tool window does not end it by itself.
    QCoreApplication::quit();
}

} // namespace claimcheck
