// The mouse wheel over the page, and the zoom step around the pointer that it shares with the
// window's Zoom In and Zoom Out commands (their keys are Ctrl++ / Ctrl+= / Ctrl+-).
//
// A wheel notch scrolls an eighth of the view; past the page's bottom (or top) a further notch
// shows the next page at its top (or the previous one at its bottom). Shift turns the wheel
// sideways. Ctrl+wheel zooms by the preview's Zoom In and Zoom Out step, keeping the point of
// the page under the pointer where it is. Fine-grained deltas (a touchpad's) add up: they
// scroll as far as they go, and turn or zoom once they make a notch.
#pragma once

#include <QObject>
#include <QPointF>

class QScrollArea;
class QWheelEvent;
class QWidget;

namespace preview {
class TFilePreview;
}

namespace previewer {

/// Wheel delta units of one notch.
inline constexpr int kWheelNotch = 120;
/// A notch scrolls the view by this part of its height (or width).
inline constexpr int kWheelStepsPerView = 8;

class TPageScroller final : public QObject {
public:
    /// Watches `box`'s view for the wheel; `window` owns the scroller.
    TPageScroller(preview::TFilePreview& preview, QScrollArea& box, QWidget& window);

    /// One zoom step in or out, keeping the point `at` of the view (view coordinates) in place.
    void zoomAround(QPointF at, bool in);
    /// One zoom step around the pointer when it is over the view, else around its centre.
    void zoomAroundPointer(bool in);
    /// Scrolls down (or up) by the view's height; at the page's end, shows the next page at its
    /// top (or the previous one at its bottom).
    void scrollScreen(bool down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wheel(const QWheelEvent& event);
    /// Scrolls the view by `units` of wheel delta down (positive) or up, turning the page at
    /// its ends.
    void scrollVertically(double units);
    void scrollHorizontally(double units);
    /// The next page at its top, or the previous one at its bottom.
    void turnPage(bool next);

    preview::TFilePreview& preview_;
    QScrollArea& box_;
    QWidget* viewport_;
    /// Delta units not yet used for a zoom step or a page turn.
    double zoomUnits_ = 0;
    double turnUnits_ = 0;
    /// Scrolling not yet done, below a pixel.
    double verticalRest_ = 0;
    double horizontalRest_ = 0;
};

} // namespace previewer
