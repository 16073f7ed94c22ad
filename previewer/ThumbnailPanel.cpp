/*
 * Draws the page thumbnails on demand. Painting a row asks the model for its picture; a missing
 * one is reported through OnWanted and noted in wanted_, and a zero-interval timer then calls
 * renderOne, which draws one picture and hands it to the model, whose change signal repaints the
 * row. The pictures come from the panel's own player: its run begins with the first picture needed
 * and ends on a new document, on hiding, after a drawing error and on destruction. Rows count from
 * 0, pages from 1.
 */
#include "previewer/ThumbnailPanel.h"

#include "devices/PageFrame.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/widgets/EventHandler.h"
#include "preview/InputFailure.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <exception>

namespace previewer {

namespace {

/// Pictures kept at most; a 10,000-page document would otherwise keep them all.
constexpr std::size_t kMaxPictures = 400;
constexpr int kCellWidth = kThumbnailWidth + 24;
// The 28 pixels hold the 6 above the picture and the number's line below it: the box ends at 129,
// the text takes 131 to 148 of the cell's 152 pixels.
constexpr int kCellHeight = kThumbnailHeight + 28;

/// A page picture centred in its cell, the page number below it, the page on display framed.
class TThumbnailDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {kCellWidth, kCellHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect cell = option.rect;
        const bool current = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        if (current) {
            painter->fillRect(cell.adjusted(2, 2, -2, -2), option.palette.highlight());
        }
        const QRect box(cell.left() + (cell.width() - kThumbnailWidth) / 2, cell.top() + 6,
                        kThumbnailWidth, kThumbnailHeight);
        // This request is what gets a missing picture drawn, as data() reports the row as wanted;
        // until then the paler placeholder below is shown.
        const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
        if (!picture.isNull()) {
            const QPoint at(box.left() + (box.width() - picture.width()) / 2,
                            box.top() + (box.height() - picture.height()) / 2);
            painter->drawImage(at, picture);
        } else {
            painter->fillRect(box.adjusted(8, 0, -8, 0), QColor(235, 235, 235));
        }
        painter->setPen(current ? option.palette.highlightedText().color()
                                : option.palette.text().color());
        painter->drawText(QRect(cell.left(), box.bottom() + 2, cell.width(), 18), Qt::AlignCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

// The pictures go together with the rows, since row numbers are their only key and would otherwise
// show the former document's pages. A negative count gives an empty list.
void TThumbnailModel::reset(int pageCount) {
    beginResetModel();
    pageCount_ = std::max(pageCount, 0);
    pictures_.clear();
    made_.clear();
    endResetModel();
}

int TThumbnailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : pageCount_;
}

QVariant TThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= pageCount_) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::number(index.row() + 1);
    }
    // A miss must stay cheap here because it happens in the middle of painting: OnWanted only
    // queues the row, and the null image makes the delegate paint its placeholder.
    if (role == Qt::DecorationRole) {
        if (const auto known = pictures_.find(index.row()); known != pictures_.end()) {
            return known->second;
        }
        if (OnWanted) {
            OnWanted(index.row());
        }
        return QImage();
    }
    return {};
}

// Expects a row without a picture, which renderOne checks, so that each row stands in made_ once.
// The 401st picture pushes out the first one made; that row is drawn anew when it is next painted.
void TThumbnailModel::setPicture(int row, QImage picture) {
    if (row < 0 || row >= pageCount_) {
        return;
    }
    pictures_[row] = std::move(picture);
    made_.push_back(row);
    while (made_.size() > kMaxPictures) {
        pictures_.erase(made_.front());
        made_.pop_front();
    }
    const QModelIndex at = index(row);
    // The repaint caused by this signal calls data() again, which now finds the picture.
    emit dataChanged(at, at, {Qt::DecorationRole});
}

TThumbnailPanel::TThumbnailPanel(QWidget* parent)
    : QListView(parent)
    , model_(this) {
    setObjectName(QStringLiteral("ThumbnailPanel"));
    setModel(&model_);
    setItemDelegate(new TThumbnailDelegate(this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(kCellWidth + 24);
    player_.SetDevice(&device_);
    model_.OnWanted = [this](int row) {
        want(row);
    };
    // Single shot, so that each turn draws at most one picture and renderOne decides whether
    // another turn is needed.
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, this,
                     [this] { platform::runEventHandler([this] { renderOne(); }); });
    QObject::connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (OnPageClicked) {
            platform::runEventHandler([&] { OnPageClicked(index.row() + 1); });
        }
    });
    // Hidden explicitly, so showing the window does not show the panel with it.
    hide();
}

TThumbnailPanel::~TThumbnailPanel() {
    endRun();
}

// The old run ends before its source is replaced. Clearing failed_ gives the new document its own
// attempt, and rows still waiting belonged to the old one.
void TThumbnailPanel::setDocument(TDocumentSource source, int pageCount) {
    endRun();
    failed_ = false;
    wanted_.clear();
    source_ = std::move(source);
    model_.reset(source_.empty() ? 0 : pageCount);
}

void TThumbnailPanel::markPage(int n) {
    const QModelIndex at = model_.index(n - 1);
    if (!at.isValid()) {
        return;
    }
    // The current row is also the selected one in this view, which is how the delegate knows which
    // page to highlight.
    setCurrentIndex(at);
    scrollTo(at);
}

void TThumbnailPanel::hideEvent(QHideEvent* event) {
    QListView::hideEvent(event);
    wanted_.clear();
    // A hidden panel holds no file open.
    endRun();
}

// Rows asked for repeatedly by repaints are kept once, and a timer already waiting serves them
// all.
void TThumbnailPanel::want(int row) {
    wanted_.insert(row);
    if (!timer_.isActive()) {
        timer_.start();
    }
}

// Takes the lowest row first. Rows that are gone, already drawn or out of view are dropped without
// ending the turn; a dropped row is asked for again when it is next painted. A grey sheet from a
// failed render is stored like any picture, so that page is not tried over and over.
void TThumbnailPanel::renderOne() {
    const QRect view = viewport()->rect();
    while (!wanted_.empty()) {
        const int row = *wanted_.begin();
        wanted_.erase(wanted_.begin());
        const QModelIndex at = model_.index(row);
        // A picture that has scrolled out of view again is not drawn.
        if (!at.isValid() || model_.hasPicture(row) || !visualRect(at).intersects(view)) {
            continue;
        }
        model_.setPicture(row, render(row + 1));
        break;
    }
    if (!wanted_.empty()) {
        timer_.start();
    }
}

// Begins the run once and reuses it for later pictures. A failed start is remembered in failed_
// until setDocument, or every visible row would try the same unreadable document again.
bool TThumbnailPanel::ensureRun() {
    if (running_) {
        return true;
    }
    if (failed_ || source_.empty()) {
        return false;
    }
    try {
        stream_ = source_.attach(player_);
        running_ = preview::BeginRunShowingInputError(player_);
    } catch (const std::exception&) {
        running_ = false;
    }
    failed_ = !running_;
    return running_;
}

// running_ is cleared first, so a throwing EndRun still leaves the panel ready to begin anew.
// Nothing may escape, as the destructor calls this too.
void TThumbnailPanel::endRun() {
    if (!running_) {
        return;
    }
    running_ = false;
    try {
        player_.EndRun();
    } catch (const std::exception&) {
        // The run is over either way.
    }
}

QImage TThumbnailPanel::render(int page) {
    // A page that cannot be drawn shows as a grey sheet.
    QImage grey(kThumbnailWidth * 3 / 4, kThumbnailHeight, QImage::Format_RGB32);
    grey.fill(QColor(200, 200, 200));
    if (!ensureRun()) {
        return grey;
    }
    try {
        player_.GotoPage(static_cast<std::uint16_t>(page));
        const double width = player_.PagePosition().pageWidth;
        const double height = player_.PagePosition().pageHeight;
        // Written as a negated test so that a NaN size, for which every comparison is false, is
        // turned away as well.
        if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) {
            return grey;
        }
        // A tiny page is not blown up beyond the preview's largest zoom.
        const double zoom = std::min(
            std::min(kThumbnailWidth / (96 * width), kThumbnailHeight / (96 * height)) * 100,
            200.0);
        // A page of 8.5 by 11 inches is 816 by 1056 pixels at 96 dpi; the height is the tighter
        // limit, 124 / 1056, so the zoom is about 11.74 percent and the width about 95.8 pixels. A
        // very narrow page could come to less than one pixel, hence the minimum of 1.
        const int w = std::max(1, int(preview::PagePixels(width, 96, zoom)));
        const int h = std::max(1, int(preview::PagePixels(height, 96, zoom)));
        platform::gdi::RasterSurface bitmap(w, h, 96, 96);
        preview::DrawPaper(bitmap, {0, 0, w, h});
        // Declared after the bitmap, so the binding is gone before the surface it refers to.
        const preview::TCanvasBinding bound(device_, bitmap);
        player_.SetResolution(96, 96);
        player_.SetZoom(zoom);
        player_.SetUnprintable(0, 0, 0, 0);
        player_.PlayPage(static_cast<std::uint16_t>(page));
        // A deep copy, because the surface and its pixels end with this block.
        return bitmap.image().copy();
    } catch (const std::exception&) {
        // The run may be spoilt by the damaged page: the next picture starts another.
        endRun();
        return grey;
    }
}

} // namespace previewer
