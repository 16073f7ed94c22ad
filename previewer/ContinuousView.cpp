/*
 * Scrolls through a document's pages stacked in one column, draws them as they come into view and
 * keeps the preview on the page at the view's middle. A scroll by the user goes through
 * scrollContentsBy to followMiddlePage, which asks the preview for that page; a page change made
 * elsewhere comes in through pageShown, which scrolls the column. The steering_ flag breaks the
 * loop between these two directions: code that moves the bars itself sets it and afterwards puts
 * the former value back. Slot positions come from column_, which relayout rebuilds with layout_,
 * and the bitmaps in pages_ fit that layout alone.
 */
#include "previewer/ContinuousView.h"

#include "platform/widgets/EventHandler.h"
#include "preview/PreviewGeometry.h"
#include "preview/RPreview.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

namespace previewer {

namespace {

/// Wheel delta units of one notch; a notch scrolls an eighth of the view, as over one page.
constexpr int kNotch = 120;
constexpr int kNotchesPerView = 8;

} // namespace

// Inverts top(). With a page height of 92 the pitch is 100 and page 2 starts at 108: y = 108 gives
// 100 / 100 + 1 = 2, while y = 107, still in the gap, gives 1. The clamp takes the gap above page
// 1 to page 1 and heights past the column to the last page.
int TPageColumn::pageAt(int y) const {
    if (pageCount <= 0 || pitch() <= 0) {
        return 0;
    }
    return std::clamp((y - kContinuousPageGap) / pitch() + 1, 1, pageCount);
}

// The result may lie outside the scroll range: page 1 of height 500 in a view of 600 gives 8 + 250
// - 300 = -42, which QScrollBar::setValue bounds to 0.
int TPageColumn::positionOf(int page, int viewHeight) const {
    if (pageHeight + 2 * kContinuousPageGap <= viewHeight) {
        return top(page) + pageHeight / 2 - viewHeight / 2;
    }
    return top(page) - kContinuousPageGap;
}

TContinuousView::TContinuousView(preview::TFilePreview& preview, QScrollArea& box)
    : QAbstractScrollArea(&box)
    , preview_(preview)
    , box_(box) {
    setObjectName(QStringLiteral("ContinuousView"));
    // The window's keys scroll the view; it never takes the focus from the fields.
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(box.frameStyle());
    // Opaque, so that painting the view leaves out the scroll box beneath it: its picture of
    // the shown page and its bars would otherwise be painted, unseen, with every screen.
    setAutoFillBackground(true);
    viewport()->setBackgroundRole(box.viewport()->backgroundRole());
    verticalScrollBar()->setSingleStep(box.verticalScrollBar()->singleStep());
    horizontalScrollBar()->setSingleStep(box.horizontalScrollBar()->singleStep());
    // The page menu is the scroll box's.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is passed on unchanged, as the view has the box's rectangle and frame style.
    QObject::connect(this, &QWidget::customContextMenuRequested, &box,
                     [this](const QPoint& at) { Q_EMIT box_.customContextMenuRequested(at); });
    box.installEventFilter(this);
    // The box raises a scroll bar over its other children whenever it lays it out; the bar is
    // put back beneath the view, so that it neither shows through the view nor takes its
    // mouse. (Raising the view instead would have the whole view painted again.)
    for (const QScrollBar* bar : {box.horizontalScrollBar(), box.verticalScrollBar()}) {
        // The filter goes on the bar's container, a sibling of this view, because stackUnder works
        // between siblings; the box itself is already filtered.
        if (QWidget* container = bar->parentWidget(); container != &box) {
            container->installEventFilter(this);
        }
    }
    beyondTimer_.setSingleShot(true);
    // With a zero interval the timer fires once control is back in the event loop, so the page
    // beyond is drawn after the painting that asked for it.
    beyondTimer_.setInterval(0);
    QObject::connect(&beyondTimer_, &QTimer::timeout, this, [this] { drawPageBeyond(); });
    hide();
}

bool TContinuousView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &box_ && event->type() == QEvent::Resize) {
        setGeometry(box_.rect());
    } else if (watched != &box_ && event->type() == QEvent::ZOrderChange && active_) {
        static_cast<QWidget*>(watched)->stackUnder(this);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TContinuousView::setActive(bool on) {
    if (on == active_) {
        return;
    }
    active_ = on;
    pages_.clear();
    failed_.clear();
    // Differs from the layout of any document that can be laid out, so the next relayout rebuilds
    // the column and the bars.
    layout_ = {};
    if (!on) {
        // The QPointer becomes null with the deletion, and the next pageLayer call makes a new
        // layer.
        delete layer_.data();
        hide();
        return;
    }
    // Size and visibility come before relayout, which reads the viewport's height to set the
    // scroll ranges.
    setGeometry(box_.rect());
    show();
    raise();
    relayout();
    if (preview_.Previewing()) {
        scrollToPage(preview_.PagePosition().pageNumber);
    }
    viewport()->update();
}

// An empty Layout stands for nothing to lay out: no preview running, a page size that is not
// finite and positive, or a column too tall. With its page count of 0, pageAt answers 0, which
// callers take as no page.
TContinuousView::Layout TContinuousView::currentLayout() const {
    Layout layout;
    if (!preview_.Previewing()) {
        return layout;
    }
    const double pageWidth = preview_.PagePosition().pageWidth;
    const double pageHeight = preview_.PagePosition().pageHeight;
    if (!std::isfinite(pageWidth) || !std::isfinite(pageHeight) || pageWidth <= 0 ||
        pageHeight <= 0) {
        return layout;
    }
    // The slots have the size the preview draws its pages at: the shown page's size.
    const preview::TBitmapSize size =
        preview::PageBitmapSize(pageWidth, pageHeight, preview_.ScreenXDPI(), preview_.ScreenYDPI(),
                                preview_.ZoomFactor(), preview_.ShadowDepth(), preview_.RulerType);
    const int pageCount = preview_.SnapshotHeader().pageCount;
    // Scroll positions are ints: a column beyond them (pages of many feet) is not laid out.
    if (std::int64_t(pageCount) * (size.height + kContinuousPageGap) + kContinuousPageGap >
        std::numeric_limits<int>::max()) {
        return layout;
    }
    layout.pageCount = pageCount;
    layout.width = size.width;
    layout.height = size.height;
    // Scale and zoom take part in the comparison in relayout, so a change of either drops the
    // drawn pages even when the rounded slot size stays the same.
    layout.scale = preview_.ScreenScale();
    layout.zoom = preview_.ZoomFactor();
    return layout;
}

bool TContinuousView::relayout() {
    const Layout next = currentLayout();
    if (next == layout_) {
        return false;
    }
    // The place of the view's middle in its page, as a share of the page's slot. A view at
    // the document's top stays there, as the single page does: a document opened and then
    // fitted to the window shows the top of its first page.
    const int viewHeight = viewport()->height();
    const bool atTop = verticalScrollBar()->value() == 0;
    const int middle = verticalScrollBar()->value() + viewHeight / 2;
    const int page = column_.pageAt(middle);
    // Measured with the old column, before it is replaced below. With a pitch of 1000 and the
    // middle 250 below the page's top the share is 0.25; if the pitch grows to 2000, the middle
    // goes 500 below the new top.
    const double share =
        page > 0 ? double(middle - column_.top(page)) / std::max(1, column_.pitch()) : 0;

    layout_ = next;
    column_ = TPageColumn{next.pageCount, next.height};
    pages_.clear();
    failed_.clear();
    // Changing a range or value brings scrollContentsBy, which must not send the preview elsewhere
    // halfway through. The former flag is put back rather than cleared, so a nested call does not
    // end an outer one's steering.
    const bool wasSteering = std::exchange(steering_, true);
    // The new ranges must stand before setValue, which bounds its value to them.
    updateBars();
    if (atTop) {
        verticalScrollBar()->setValue(0);
    } else if (page > 0 && page <= column_.pageCount) {
        const double y = column_.top(page) + share * column_.pitch();
        verticalScrollBar()->setValue(static_cast<int>(std::lround(y)) - viewHeight / 2);
    }
    steering_ = wasSteering;
    return true;
}

// Callers set steering_ first, since a shrinking range can move the bar's value. A column of 3000
// in a view of 600 gives the range 0 to 2400; one that fits gives 0 to 0.
void TContinuousView::updateBars() {
    const QSize view = viewport()->size();
    QScrollBar& v = *verticalScrollBar();
    v.setRange(0, std::max(0, column_.height() - view.height()));
    v.setPageStep(view.height());
    QScrollBar& h = *horizontalScrollBar();
    h.setRange(0, std::max(0, layout_.width - view.width()));
    h.setPageStep(view.width());
}

void TContinuousView::pageShown() {
    if (!active_) {
        return;
    }
    // Comes first, so that the middle page and the scroll target below are worked out from the new
    // slots.
    relayout();
    const int shown = preview_.PagePosition().pageNumber;
    // When the page is already at the middle the position is left alone, so a new zoom keeps the
    // place that relayout has just restored.
    if (!steering_ && shown > 0 && shown != middlePage()) {
        scrollToPage(shown);
    }
    placeLayer();
    viewport()->update();
}

void TContinuousView::documentOpened() {
    pages_.clear();
    failed_.clear();
    // Without this reset, a new document with the same page count, size and zoom would look to
    // relayout like no change.
    layout_ = {};
    if (active_) {
        relayout();
        scrollToPage(preview_.PagePosition().pageNumber);
        viewport()->update();
    }
}

void TContinuousView::scrollToPage(int page) {
    if (page < 1 || page > column_.pageCount) {
        return;
    }
    const bool wasSteering = std::exchange(steering_, true);
    // Near the column's ends the bar bounds this position, so with low pages the one asked for
    // need not end up at the middle.
    verticalScrollBar()->setValue(column_.positionOf(page, viewport()->height()));
    steering_ = wasSteering;
}

int TContinuousView::middlePage() const {
    return column_.pageAt(verticalScrollBar()->value() + viewport()->height() / 2);
}

std::pair<int, int> TContinuousView::visiblePages() const {
    if (column_.pageCount <= 0) {
        return {0, 0};
    }
    const int top = verticalScrollBar()->value();
    // The last row in view: 600 rows from 0 end at 599. The maximum keeps bottom from falling
    // above top in a viewport without height.
    const int bottom = top + std::max(1, viewport()->height()) - 1;
    return {column_.pageAt(top), column_.pageAt(bottom)};
}

int TContinuousView::pageLeft() const {
    return std::max(0, (viewport()->width() - layout_.width) / 2);
}

// Centring and horizontal scrolling do not add up: a page narrower than the view has a scroll
// range of 0 to 0, and a wider one has a pageLeft of 0.
QRect TContinuousView::pageRect(int page) const {
    return {pageLeft() - horizontalScrollBar()->value(),
            column_.top(page) - verticalScrollBar()->value(), layout_.width, layout_.height};
}

// One layer serves whichever page was asked for last; asking for another page moves it there,
// together with its child widgets.
QWidget* TContinuousView::pageLayer(int page) {
    if (!layer_) {
        layer_ = new QWidget(viewport());
        layer_->setObjectName(QStringLiteral("ContinuousPageLayer"));
        layer_->setAttribute(Qt::WA_TransparentForMouseEvents);
        layer_->show();
    }
    layerPage_ = page;
    placeLayer();
    return layer_;
}

void TContinuousView::placeLayer() {
    if (layer_ && layerPage_ > 0 && layerPage_ <= column_.pageCount) {
        layer_->setGeometry(pageRect(layerPage_));
    }
}

void TContinuousView::ensureVisible(int page, const QRect& box, int margin) {
    if (page < 1 || page > column_.pageCount) {
        return;
    }
    // Steering keeps the preview on its page even if this scroll brings another page to the
    // middle.
    const bool wasSteering = std::exchange(steering_, true);
    const QSize view = viewport()->size();
    QScrollBar& v = *verticalScrollBar();
    const int top = column_.top(page) + box.top() - margin;
    const int bottom = column_.top(page) + box.bottom() + margin;
    if (top < v.value()) {
        v.setValue(top);
    } else if (bottom > v.value() + view.height()) {
        // Puts the box's end at the view's end, unless that would hide its start. In a view of
        // 600, a top of 850 and a bottom of 1000 scroll to 400; with a bottom of 1650 the top wins
        // and the position is 850.
        v.setValue(std::min(top, bottom - view.height()));
    }
    QScrollBar& h = *horizontalScrollBar();
    const int left = std::max(0, (view.width() - layout_.width) / 2) + box.left() - margin;
    const int right = left + box.width() + 2 * margin;
    if (left < h.value()) {
        h.setValue(left);
    } else if (right > h.value() + view.width()) {
        h.setValue(std::min(left, right - view.width()));
    }
    steering_ = wasSteering;
}

void TContinuousView::prepareVisiblePages() {
    if (!active_ || !preview_.Previewing()) {
        pages_.clear();
        return;
    }
    // The layout is brought up to date before pages are chosen; if it changed, the bitmaps of the
    // old size are gone by now.
    relayout();
    const auto [shownFirst, shownLast] = visiblePages();
    const int first = shownFirst;
    const int last = shownLast;
    if (first == 0) {
        pages_.clear();
        return;
    }
    // At the document's last page this equals last, so no further page is kept or asked for.
    const int beyond = std::min(last + 1, column_.pageCount);
    std::erase_if(pages_,
                  [&](const auto& entry) { return entry.first < first || entry.first > beyond; });
    for (int page = first; page <= last; ++page) {
        if (!drawPage(page)) {
            return;
        }
    }
    // The page below the view is drawn once the view is on screen, before it scrolls in.
    if (beyond > last && !pages_.contains(beyond)) {
        // Starting a running timer restarts it, so several paintings in a row lead to one drawing.
        beyondTimer_.start();
    }
}

void TContinuousView::drawPageBeyond() {
    if (!active_ || !preview_.Previewing()) {
        return;
    }
    // Worked out anew, as the view may have scrolled since the timer was started. Without pages
    // this is 0 + 1, which the test for more than 1 turns away.
    const int beyond = visiblePages().second + 1;
    if (beyond > 1 && beyond <= column_.pageCount) {
        drawPage(beyond);
    }
}

bool TContinuousView::drawPage(int page) {
    // A failed page counts as done, so it is not played again with every painting.
    if (pages_.contains(page) || std::ranges::find(failed_, page) != failed_.end()) {
        return true;
    }
    // The preview's own picture serves its shown page when it is of the slot's size.
    const QSize pixels(static_cast<int>(std::lround(layout_.width * layout_.scale)),
                       static_cast<int>(std::lround(layout_.height * layout_.scale)));
    const QLabel* picture = preview_.Picture();
    if (page == preview_.PagePosition().pageNumber && picture != nullptr &&
        preview_.PageBitmapScale() == layout_.scale && picture->pixmap().size() == pixels) {
        pages_.emplace(page, picture->pixmap());
        return true;
    }
    try {
        ++pagesPlayed_;
        // In the screen's own format, so that painting only copies it.
        QPixmap drawn =
            QPixmap::fromImage(preview_.DrawPageImage(static_cast<std::uint16_t>(page)));
        // Lets the bitmap cover its slot in window pixels: 1200 bitmap pixels at a scale of 1.5
        // fill a width of 800.
        drawn.setDevicePixelRatio(layout_.scale);
        pages_.emplace(page, std::move(drawn));
    } catch (const std::exception&) {
        // The page stays blank paper; the shown page reports its own faults.
        failed_.push_back(page);
    }
    // Asked again after the drawing, which may have seen the preview end or the view switched off;
    // the caller then stops.
    if (!active_ || !preview_.Previewing()) {
        pages_.clear();
        return false;
    }
    return true;
}

std::vector<int> TContinuousView::keptPages() const {
    std::vector<int> pages;
    pages.reserve(pages_.size());
    for (const auto& entry : pages_) {
        pages.push_back(entry.first);
    }
    return pages;
}

void TContinuousView::paintEvent(QPaintEvent* event) {
    // Done before the painter is opened: it may play pages and lay out the slots anew, and the
    // places painted below must be the new ones.
    prepareVisiblePages();
    QPainter painter(viewport());
    // The view's background is filled before (the viewport fills itself).
    const auto [first, last] = visiblePages();
    for (int page = first; page > 0 && page <= last; ++page) {
        const QRect place = pageRect(page);
        if (!place.intersects(event->rect())) {
            continue;
        }
        if (const auto drawn = pages_.find(page); drawn != pages_.end()) {
            painter.drawPixmap(place.topLeft(), drawn->second);
        } else {
            painter.fillRect(place, Qt::white);
        }
    }
}

void TContinuousView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A resize can move the bars, which is no scroll by the user and must not change the preview's
    // page.
    const bool wasSteering = std::exchange(steering_, true);
    updateBars();
    steering_ = wasSteering;
    placeLayer();
}

// Runs for a bar's change of value, whether the user or the code made it; steering_ tells the two
// apart.
void TContinuousView::scrollContentsBy(int /*dx*/, int /*dy*/) {
    placeLayer();
    viewport()->update();
    if (!steering_) {
        followMiddlePage();
    }
}

void TContinuousView::followMiddlePage() {
    const int middle = middlePage();
    if (middle == 0 || !preview_.Previewing() || middle == preview_.PagePosition().pageNumber) {
        return;
    }
    // While this is set, a pageShown call that comes from ShowPage does not scroll, so the column
    // stays where the user left it.
    const bool wasSteering = std::exchange(steering_, true);
    platform::runEventHandler(
        [this, middle] { preview_.ShowPage(static_cast<std::uint16_t>(middle)); });
    steering_ = wasSteering;
}

void TContinuousView::wheelEvent(QWheelEvent* event) {
    // Accepted for every combination of keys, so that the wheel does not go on to the scroll box
    // beneath.
    event->accept();
    QPointF units = event->angleDelta();
    if (units.isNull()) {
        // Pixel deltas are turned into wheel units that scroll the same distance again: 60 pixels
        // in a view of 600 become 96 units, and 96 * 600 / 8 / 120 is 60.
        const QPointF pixels = event->pixelDelta();
        units = QPointF(pixels.x() * kNotch * kNotchesPerView / std::max(1, viewport()->width()),
                        pixels.y() * kNotch * kNotchesPerView / std::max(1, viewport()->height()));
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const double along = units.y() != 0 ? units.y() : units.x();
    if (modifiers == Qt::ControlModifier) {
        // Fine wheels send parts of a notch, which add up here: three deltas of 50 make 150,
        // giving one zoom step and leaving 30.
        zoomUnits_ += along;
        while (std::abs(zoomUnits_) >= kNotch) {
            const bool in = zoomUnits_ > 0;
            zoomUnits_ += in ? -kNotch : kNotch;
            platform::runEventHandler([this, in] {
                if (in) {
                    preview_.IncreaseZoom();
                } else {
                    preview_.DecreaseZoom();
                }
            });
        }
        return;
    }
    // The argument notches holds delta units: 120 units in a view of 800 move the bar by 100.
    // Positive units lower the value, so turning the wheel away from the user goes up the
    // document.
    const auto scroll = [](QScrollBar& bar, double notches, int view) {
        bar.setValue(bar.value() -
                     static_cast<int>(std::lround(notches * view / kNotchesPerView / kNotch)));
    };
    if (modifiers == Qt::ShiftModifier) {
        scroll(*horizontalScrollBar(), along, viewport()->width());
    } else if (modifiers == Qt::NoModifier) {
        scroll(*horizontalScrollBar(), units.x(), viewport()->width());
        scroll(*verticalScrollBar(), units.y(), viewport()->height());
    }
}

} // namespace previewer
