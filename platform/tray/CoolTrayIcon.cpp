/*
 * Keeps the icon's state in plain members and pushes it on to a QSystemTrayIcon. A new list, a
 * chosen index, a restart and a timer tick all end in showPicture, which stores the index and
 * hands the tray the matching picture. The frame timer is started in restartAnimation alone, and
 * its timeouts lead to nextFrame. A balloon is recorded even while the tray icon is hidden, but is
 * sent to the desktop only when it is visible.
 */
#include "platform/tray/CoolTrayIcon.h"

#include "platform/tray/ImageList.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace platform {

namespace {

QSystemTrayIcon::MessageIcon messageIcon(TBalloonIcon icon) {
    switch (icon) {
    case TBalloonIcon::biNone:
        return QSystemTrayIcon::NoIcon;
    case TBalloonIcon::biInformation:
        return QSystemTrayIcon::Information;
    case TBalloonIcon::biWarning:
        return QSystemTrayIcon::Warning;
    case TBalloonIcon::biError:
        return QSystemTrayIcon::Critical;
    }
    return QSystemTrayIcon::NoIcon;
}

} // namespace

TCoolTrayIcon::TCoolTrayIcon()
    : tray_(std::make_unique<QSystemTrayIcon>())
    , frameTimer_(std::make_unique<QTimer>()) {
    // The lambda may hold `this` because the timer is owned here, and its connection ends with it.
    QObject::connect(frameTimer_.get(), &QTimer::timeout, [this] { nextFrame(); });
}

TCoolTrayIcon::~TCoolTrayIcon() = default;

// The frame timer is left alone, so a running animation goes on from picture 0 of the new list; a
// null list clears the icon.
void TCoolTrayIcon::setIconList(const TImageList* list) {
    iconList_ = list;
    showPicture(0);
}

void TCoolTrayIcon::setIconIndex(int index) {
    if (iconList_ != nullptr && index >= 0 && index < iconList_->Count()) {
        showPicture(index);
    }
}

void TCoolTrayIcon::setCycleIcons(bool on) {
    cycleIcons_ = on;
    if (on) {
        restartAnimation();
    } else {
        frameTimer_->stop();
    }
}

void TCoolTrayIcon::setCycleInterval(int ms) {
    // Setting the same value again must not throw a running animation back to picture 0.
    if (ms == cycleInterval_) {
        return;
    }
    cycleInterval_ = ms;
    if (cycleIcons_) {
        restartAnimation();
    }
}

void TCoolTrayIcon::setHint(const QString& hint) {
    hint_ = hint.left(kMaxHintLength);
    tray_->setToolTip(hint_);
}

void TCoolTrayIcon::setIconVisible(bool visible) {
    iconVisible_ = visible;
    tray_->setVisible(visible);
}

void TCoolTrayIcon::setPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
    tray_->setContextMenu(menu);
}

void TCoolTrayIcon::showBalloon(const QString& title, const QString& text, TBalloonIcon icon,
                                int timeoutSeconds) {
    hideBalloon();
    balloon_ = {true, title.left(kMaxBalloonTitleLength), text.left(kMaxBalloonTextLength), icon,
                timeoutSeconds};
    if (tray_->isVisible()) {
        tray_->showMessage(balloon_.title, balloon_.text, messageIcon(icon), timeoutSeconds * 1000);
    }
}

void TCoolTrayIcon::hideBalloon() {
    if (!balloon_.visible) {
        return;
    }
    balloon_.visible = false;
    // Qt offers no call to withdraw a message; taking the icon away and back takes its balloon
    // with it. A new message replaces the old one by itself, so this runs only when none follows.
    if (tray_->isVisible()) {
        tray_->hide();
        tray_->show();
    }
}

bool TCoolTrayIcon::animating() const {
    return frameTimer_->isActive();
}

QIcon TCoolTrayIcon::currentIcon() const {
    return iconList_ != nullptr ? iconList_->picture(iconIndex_) : QIcon();
}

void TCoolTrayIcon::showPicture(int index) {
    iconIndex_ = index;
    tray_->setIcon(currentIcon());
}

void TCoolTrayIcon::restartAnimation() {
    showPicture(0);
    // A QTimer with interval 0 fires on every pass of the event loop, so 0 has to stop it.
    if (cycleInterval_ > 0) {
        frameTimer_->start(cycleInterval_);
    } else {
        frameTimer_->stop();
    }
}

void TCoolTrayIcon::nextFrame() {
    // The timer can run without pictures; returning here keeps the modulo below from dividing by
    // zero.
    if (iconList_ == nullptr || iconList_->Count() == 0) {
        return;
    }
    // With three pictures the index goes 0, 1, 2, then (2 + 1) % 3 = 0.
    showPicture((iconIndex_ + 1) % iconList_->Count());
}

} // namespace platform
