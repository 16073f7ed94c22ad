// An icon in the desktop's notification area (system tray) that can animate through a list of
// pictures, carry a tooltip, open a pop-up menu on the right mouse button and show a balloon.
//
// Everything it is told is kept as state and can be read back, whether or not the desktop has a
// notification area: without one (a headless session, the offscreen platform) the icon simply
// shows nowhere, and it appears with its current state when a tray is there. A QApplication
// must exist before the icon is made.
#pragma once

#include <QString>

#include <memory>

class QIcon;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace platform {

class TImageList;

/// The symbol a balloon shows beside its text.
enum class TBalloonIcon { biNone, biInformation, biWarning, biError };

/// The balloon the icon shows now, as it was asked for (title and text already cut to length).
struct BalloonState {
    bool visible = false;
    QString title;
    QString text;
    TBalloonIcon icon = TBalloonIcon::biNone;
    int timeoutSeconds = 0;
};

class TCoolTrayIcon {
public:
    /// The longest tooltip, balloon title and balloon text the notification area shows.
    static constexpr int kMaxHintLength = 127;
    static constexpr int kMaxBalloonTitleLength = 63;
    static constexpr int kMaxBalloonTextLength = 255;

    TCoolTrayIcon();
    ~TCoolTrayIcon();
    TCoolTrayIcon(const TCoolTrayIcon&) = delete;
    TCoolTrayIcon& operator=(const TCoolTrayIcon&) = delete;

    /// The pictures the icon shows (not owned; must outlive its use here). Setting a list
    /// shows its picture 0.
    const TImageList* IconList() const { return iconList_; }
    void setIconList(const TImageList* list);

    /// The picture of the list shown now. An index outside the list is ignored.
    int IconIndex() const { return iconIndex_; }
    void setIconIndex(int index);

    /// Whether the icon moves to the next picture at every frame time, after the last one
    /// starting again at picture 0. Switching it on starts from picture 0.
    bool CycleIcons() const { return cycleIcons_; }
    void setCycleIcons(bool on);

    /// The frame time in milliseconds. A change while cycling restarts from picture 0; a frame
    /// time of 0 or less holds the animation.
    int CycleInterval() const { return cycleInterval_; }
    void setCycleInterval(int ms);

    /// The tooltip, cut to MaxHintLength characters.
    QString Hint() const { return hint_; }
    void setHint(const QString& hint);

    bool IconVisible() const { return iconVisible_; }
    void setIconVisible(bool visible);

    /// The menu the right mouse button opens (not owned); the left button does nothing.
    QMenu* PopupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu* menu);

    /// Removes any balloon, then shows one at the icon for `timeoutSeconds` (the desktop may
    /// shorten or lengthen that; hideBalloon ends it for sure).
    void showBalloon(const QString& title, const QString& text, TBalloonIcon icon,
                     int timeoutSeconds);
    /// Removes any balloon the icon shows.
    void hideBalloon();
    const BalloonState& balloon() const { return balloon_; }

    /// Whether the frame timer runs (cycling on, a frame time above 0).
    bool animating() const;
    /// The picture shown now (null without a list).
    QIcon currentIcon() const;

private:
    void showPicture(int index);
    void restartAnimation();
    void nextFrame();

    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QTimer> frameTimer_;
    const TImageList* iconList_ = nullptr;
    int iconIndex_ = 0;
    bool cycleIcons_ = false;
    int cycleInterval_ = 0;
    QString hint_;
    bool iconVisible_ = false;
    QMenu* popupMenu_ = nullptr;
    BalloonState balloon_;
};

} // namespace platform
