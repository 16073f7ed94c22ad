/*
 * Turns wheel events on the scroll box's view into scrolling, page turns and zoom steps. While a
 * preview runs, the event filter hands each wheel event to wheel(), which reduces it to notch
 * units and picks zooming, sideways or vertical scrolling by the modifier keys. Vertical scrolling
 * goes on to turnPage() when the bar already stood at its end. Fractions left over are carried
 * from event to event, so what one event does depends on those before it.
 */
#include "previewer/PageScroller.h"

#include "platform/widgets/EventHandler.h"
#include "preview/RPreview.h"

#include <QCursor>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace previewer {

namespace {

/// Moves `bar` by `pixels` plus what is left over from earlier moves, within its range.
/// Gives whether it was already at the end it is moved towards.
bool moveBy(QScrollBar& bar, double pixels, double& rest) {
    // Truncating towards zero keeps the rest below one pixel either way: two moves of 7.5 pixels
    // scroll 7, then 8.
    const double wanted = pixels + rest;
    const int whole = static_cast<int>(std::trunc(wanted));
    rest = wanted - whole;
    // Read before the move, so the move that reaches the end still gives false and only a later
    // one can count towards a page turn.
    const bool atEnd = pixels > 0 ? bar.value() >= bar.maximum() : bar.value() <= bar.minimum();
    bar.setValue(bar.value() + whole);
    return atEnd;
}

} // namespace

TPageScroller::TPageScroller(preview::TFilePreview& preview, QScrollArea& box, QWidget& window)
    : QObject(&window)
    , preview_(preview)
    , box_(box)
    , viewport_(box.viewport()) {
    viewport_->installEventFilter(this);
}

bool TPageScroller::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the view kept at the start: while the scroll box is destroyed, it is no
    // scroll box any more.
    if (event->type() != QEvent::Wheel || watched != viewport_ || !preview_.Previewing()) {
        return QObject::eventFilter(watched, event);
    }
    const auto& wheelEvent = static_cast<const QWheelEvent&>(*event);
    platform::runEventHandler([this, &wheelEvent] { wheel(wheelEvent); });
    // Consumed even when wheel() ignores it, so the scroll box does not scroll by its own rule as
    // well.
    return true;
}

void TPageScroller::wheel(const QWheelEvent& event) {
    QPointF units = event.angleDelta();
    if (units.isNull()) {
        // Pixel deltas alone: they scroll as far as they say, and a notch's worth of them
        // counts as a notch.
        const QPointF pixels = event.pixelDelta();
        const QSize view = box_.viewport()->size();
        // The inverse of the scrolling formula: in a view 800 high, 100 pixels become 120 units,
        // which scroll 100 pixels again.
        units = QPointF(pixels.x() * kWheelNotch * kWheelStepsPerView / std::max(1, view.width()),
                        pixels.y() * kWheelNotch * kWheelStepsPerView / std::max(1, view.height()));
    }
    const double along = units.y() != 0 ? units.y() : units.x();
    // The comparisons below are exact, so a keypad flag would spoil them; combinations such as
    // Ctrl+Shift do nothing.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
        zoomUnits_ += along;
        // A delta of 300 zooms twice and leaves 60 for the next event.
        while (std::abs(zoomUnits_) >= kWheelNotch) {
            const bool in = zoomUnits_ > 0;
            zoomUnits_ += in ? -kWheelNotch : kWheelNotch;
            zoomAround(event.position(), in);
        }
        return;
    }
    if (modifiers == Qt::ShiftModifier) {
        // Up means left.
        scrollHorizontally(-along);
        return;
    }
    if (modifiers != Qt::NoModifier) {
        return;
    }
    if (units.x() != 0) {
        scrollHorizontally(-units.x());
    }
    if (units.y() != 0) {
        scrollVertically(-units.y());
    }
}

void TPageScroller::scrollVertically(double units) {
    QScrollBar& bar = *box_.verticalScrollBar();
    const double pixels = units * box_.viewport()->height() / kWheelStepsPerView / kWheelNotch;
    // Room left to scroll clears the count, so a turn needs a full notch made at the end.
    if (!moveBy(bar, pixels, verticalRest_)) {
        turnUnits_ = 0;
        return;
    }
    // Already at the end: a whole notch further turns the page.
    if ((turnUnits_ > 0) != (units > 0)) {
        turnUnits_ = 0;
    }
    turnUnits_ += units;
    if (std::abs(turnUnits_) < kWheelNotch) {
        return;
    }
    // The surplus is dropped: one event of 240 units turns a single page.
    turnUnits_ = 0;
    turnPage(units > 0);
}

void TPageScroller::turnPage(bool next) {
    QScrollBar& bar = *box_.verticalScrollBar();
    verticalRest_ = 0;
    const std::uint16_t before = preview_.PagePosition().pageNumber;
    if (next) {
        preview_.ShowNextPage();
        if (preview_.PagePosition().pageNumber != before) {
            bar.setValue(bar.minimum());
        }
    } else {
        preview_.ShowPreviousPage();
        if (preview_.PagePosition().pageNumber != before) {
            bar.setValue(bar.maximum());
        }
    }
}

void TPageScroller::scrollScreen(bool down) {
    if (!preview_.Previewing()) {
        return;
    }
    QScrollBar& bar = *box_.verticalScrollBar();
    const bool atEnd = down ? bar.value() >= bar.maximum() : bar.value() <= bar.minimum();
    if (atEnd) {
        turnPage(down);
        return;
    }
    const int screen = box_.viewport()->height();
    // The bar clamps this to its range: with a screen of 400 and a maximum of 1000 it stops at
    // 400, 800 and 1000, and the next call turns the page.
    bar.setValue(bar.value() + (down ? screen : -screen));
}

void TPageScroller::scrollHorizontally(double units) {
    const double pixels = units * box_.viewport()->width() / kWheelStepsPerView / kWheelNotch;
    moveBy(*box_.horizontalScrollBar(), pixels, horizontalRest_);
}

void TPageScroller::zoomAround(QPointF at, bool in) {
    const QLabel* picture = preview_.Picture();
    if (!preview_.Previewing() || !picture) {
        return;
    }
    QScrollBar& h = *box_.horizontalScrollBar();
    QScrollBar& v = *box_.verticalScrollBar();
    // Where `at` is on the page, as a share of the page's size.
    const QRect before = picture->geometry();
    const double shareX = (h.value() + at.x() - before.x()) / std::max(1, before.width());
    const double shareY = (v.value() + at.y() - before.y()) / std::max(1, before.height());
    if (in) {
        preview_.IncreaseZoom();
    } else {
        preview_.DecreaseZoom();
    }
    const QRect after = picture->geometry();
    // With the page at x 10 growing from 800 to 1000 wide, the bar at 100 and `at` at 310, the
    // share is 0.5 and the bar goes to 10 + 500 - 310 = 200.
    h.setValue(static_cast<int>(std::lround(after.x() + shareX * after.width() - at.x())));
    v.setValue(static_cast<int>(std::lround(after.y() + shareY * after.height() - at.y())));
}

void TPageScroller::zoomAroundPointer(bool in) {
    const QWidget* view = box_.viewport();
    const QPoint pointer = view->mapFromGlobal(QCursor::pos());
    zoomAround(view->rect().contains(pointer) ? QPointF(pointer) : QPointF(view->rect().center()),
               in);
}

} // namespace previewer
