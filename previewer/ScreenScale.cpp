/*
 * Sets the window's font for its current pixel ratio and redraws a running preview whose page
 * bitmap has another scale. The event filter waits for the window to be shown, connects to its
 * screenChanged signal and calls update() at once.
 */
#include "previewer/ScreenScale.h"

#include "platform/widgets/EventHandler.h"
#include "platform/widgets/ScreenFont.h"
#include "preview/RPreview.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace previewer {

TScreenScale::TScreenScale(QWidget& window, preview::TFilePreview& preview, const QFont& layoutFont)
    : QObject(&window)
    , window_(window)
    , preview_(preview)
    , layoutFont_(layoutFont) {
    window_.installEventFilter(this);
    window_.setFont(platform::fontForScale(layoutFont_, window_.devicePixelRatioF()));
}

void TScreenScale::update() {
    // Worked out from the layout's font, not the window's present one, so that repeated screen
    // changes do not build on each other.
    window_.setFont(platform::fontForScale(layoutFont_, window_.devicePixelRatioF()));
    if (preview_.Previewing() && preview_.PageBitmapScale() != preview_.ScreenScale()) {
        platform::runEventHandler([this] { preview_.RefreshPage(); });
    }
}

bool TScreenScale::eventFilter(QObject* watched, QEvent* event) {
    // The window's own window exists once it is shown; from then on its screen is followed.
    if (watched == &window_ && event->type() == QEvent::Show && !watching_) {
        if (QWindow* handle = window_.windowHandle()) {
            // Set only once a handle exists: a Show without one leaves the next Show to try again,
            // and the connection is made a single time.
            watching_ = true;
            QObject::connect(handle, &QWindow::screenChanged, this, [this] { update(); });
            update();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace previewer
