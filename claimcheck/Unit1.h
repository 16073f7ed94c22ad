// The check utility's one window: a small editor of the four settings with a "Check Now!"
// button, hidden at start and reached through the tray icon's menu. It owns the tray icon, the
// SOAP client, both picture lists and both timers, and runs the poll cycle.
//
// The components are public, as the window's layout names them, so that the handlers can be
// driven and their effects read back (tests run the window offscreen).
#pragma once

#include "assignment_api/HTTPRIO.h"
#include "claimcheck/Settings.h"
#include "claimcheck/SettingsEdits.h"
#include "platform/network/ConnectivityProbe.h"
#include "platform/tray/CoolTrayIcon.h"
#include "platform/tray/ImageList.h"
#include "platform/tray/SimpleTimer.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace claimcheck {

/// The tooltip at start, before any answer.
inline constexpr const char* kStartHint = "Adjustrack Check Claims Utility";
/// The tooltip after an answer without pending assignments.
inline constexpr const char* kIdleHint = "Adjustrack Claim Check Utility";
/// The title of the pending balloon.
inline constexpr const char* kBalloonTitle = "Adjustrack Check Claims Utility";
/// Put before the failure's own message when a call to the service fails.
inline constexpr const char* kFailedCallText =
    "Error logging into Adjustrack Service. \r\nPlease check the username, password, and "
    "URL.\r\n\r\nContact Valmor at 555-010-7342 for technical assistance.\r\n\r\nServer Error: ";
/// The failure a call ends with when the service answered without a response object.
inline constexpr const char* kNoAnswerMessage =
    "The service's answer held no GetPendingAssignmentsResponse";
inline constexpr const char* kCloseQuestion =
    "Are you sure you want to close the\r\nAdjustrack Claim Check Utility?";

/// Frame times of the two tray animations and the life of a balloon.
inline constexpr int kGlobeFrameMs = 250;
inline constexpr int kEyesFrameMs = 1000;
inline constexpr int kBalloonSeconds = 10;

/// The interval rule: the whole number of minutes written in `minutesText` (surrounding blanks
/// ignored) in milliseconds. Throws platform::EConvertError when it is not a whole number.
std::int64_t CheckInterval(const std::string& minutesText);

/// The balloon's text when a check the user asked for finds no answer at `probeUrl`.
std::string OfflineText(const std::string& probeUrl);

class TMainForm : public QWidget {
public:
    /// `arguments` are the command-line arguments without the program name, `programFolder` the
    /// folder of the executable; they choose the settings file. `probe` answers whether the
    /// computer is online (null: the real probe, opening the build's probe address).
    TMainForm(std::vector<std::string> arguments, std::filesystem::path programFolder,
              std::unique_ptr<platform::ConnectivityProbe> probe = nullptr);
    /// Runs FormDestroy.
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // Controls, children of the window.
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Username = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Password = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* url = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* Label4 = nullptr;
    /// Five optional digit places; unfilled places show (and are read) as blanks.
    QLineEdit* CheckMinutes = nullptr;
    QLabel* Label6 = nullptr;

    // Components without a place on screen.
    std::unique_ptr<QMenu> PopupMenu1;
    QAction* Show1 = nullptr;
    QAction* Hide1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    assignment::THTTPRIO HTTPRIO1;
    platform::TImageList ImageList1; ///< the glancing eyes
    platform::TImageList ImageList2; ///< the turning globe
    platform::TCoolTrayIcon CoolTrayIcon1;

    std::unique_ptr<platform::TSimpleTimer> CheckClaimTimer;
    std::unique_ptr<platform::TSimpleTimer> BalloonTimer;
    bool SessionEnding = false;

    /// Fills the four fields from the settings file, but those the user has edited since their
    /// last load or save: they keep what was typed. See Settings::LoadSettings for a failure.
    void LoadSettings();
    /// Writes the four fields to the settings file.
    void SaveSettings();

    void FormCreate();
    void FormActivate();
    /// Whether the window may close: without asking while the session ends, else when the user
    /// confirms.
    bool FormCloseQuery();
    void FormDestroy();

    void BitBtn1Click();
    void CheckMinutesChange();
    void Show1Click();
    void Hide1Click();
    void Exit1Click();
    void AppMinimize();

    /// The poll cycle.
    void CheckClaimTimer_Timer();
    void BalloonTimer_Timer();
    bool InternetAvailable();

    /// The desktop session asks whether it may end: always yes, without asking the user.
    bool WMQueryEndSession();
    /// The desktop session ends: the window closes without the confirmation box.
    void WMEndSession();

    /// The per-user settings mode (exactly two arguments).
    bool perUser() const { return settings_.perUser(); }
    const Settings& settings() const { return settings_; }
    /// The probe the cycle asks (owned by the window).
    platform::ConnectivityProbe& probe() { return *probe_; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createTrayIcon();
    SettingsFields fields() const;
    void showFields(const SettingsFields& fields, const SettingsFieldSet& chosen);
    /// Writes the fields edited since their last load or save, once for the same texts.
    void saveEditedSettings();
    /// Steps 7 to 10 of the cycle: false when the call failed (the warning box was shown).
    bool askForPendingAssignments();
    void showIdle();
    void showPending(std::size_t count);
    /// The balloon of a check the user asked for that found the computer offline.
    void showOffline();

    Settings settings_;
    SettingsEdits edits_;
    std::unique_ptr<platform::ConnectivityProbe> probe_;
    bool minimizeHooked_ = false;
    /// Set while "Exit" closes the window. Any other request to close it, the title bar's close
    /// box where the window manager still shows one among them, hides it into the tray.
    bool exitRequested_ = false;
    /// Set while "Check Now!" runs the cycle: the user waits for an answer, so an offline
    /// probe is told rather than passed over.
    bool checkAskedFor_ = false;
};

} // namespace claimcheck
