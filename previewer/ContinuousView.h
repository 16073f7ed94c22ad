// The pages of the document one below the other, for reading through it by scrolling. The view
// lies over the window's scroll box and takes its size; the preview control stays the page's
// owner: the page at the middle of the view is the preview's shown page (so the page fields,
// find, thumbnails and Copy Page follow it), and a page the preview is sent to elsewhere (the
// page field, Next, Prev, a thumbnail, a find) is scrolled into view.
//
// Every page takes a slot of the size the preview draws its page at; only the pages in view
// and the one below them are drawn, by the preview's own engine, and kept. The rest are
// dropped as they leave.
#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <map>
#include <vector>

class QScrollArea;

namespace preview {
class TFilePreview;
}

namespace previewer {

/// Window pixels between two pages, and above the first and below the last.
inline constexpr int kContinuousPageGap = 8;

/// Where the pages stand: the slots of `pageCount` pages of `pageHeight` pixels, one below the
/// other with kContinuousPageGap between them.
struct TPageColumn {
    int pageCount = 0;
    int pageHeight = 0;

    int pitch() const { return pageHeight + kContinuousPageGap; }
    /// The whole column's height, gaps included.
    int height() const { return kContinuousPageGap + pageCount * pitch(); }
    /// The top of page n (1-based).
    int top(int page) const { return kContinuousPageGap + (page - 1) * pitch(); }
    /// The page at height y of the column: a gap belongs to the page above it; 0 without pages.
    int pageAt(int y) const;
    /// The scroll position that brings page n into view: its middle at the view's middle when
    /// the page is lower than the view, else its top (and the gap above it) at the view's top.
    int positionOf(int page, int viewHeight) const;
};

class TContinuousView final : public QAbstractScrollArea {
public:
    /// Lies over `box` (hidden until setActive); pages are drawn by `preview`.
    TContinuousView(preview::TFilePreview& preview, QScrollArea& box);

    /// Shows the view over the scroll box, at the preview's shown page, or hides it again.
    void setActive(bool on);
    bool active() const { return active_; }

    /// The preview has shown a page (another one, or the same at another zoom or scale): the
    /// slots follow its size and, unless the view itself asked for the page, it is scrolled to.
    void pageShown();
    /// A new document: nothing drawn of the old one is kept.
    void documentOpened();

    /// The page at the middle of the view; 0 without a document.
    int middlePage() const;
    const TPageColumn& column() const { return column_; }
    /// The page's bitmap place in view coordinates (it moves with scrolling).
    QRect pageRect(int page) const;
    /// A transparent layer over page n, in the page bitmap's coordinates, for marks on it.
    QWidget* pageLayer(int page);
    /// Scrolls so that `box` (page n's bitmap coordinates) is in view, with `margin` around.
    void ensureVisible(int page, const QRect& box, int margin);

    /// Draws the pages in view that are not drawn yet and drops those out of view but the one
    /// below them, which is drawn right after (drawPageBeyond). Painting does this first.
    void prepareVisiblePages();
    /// Draws the page below the view if it is not drawn yet.
    void drawPageBeyond();
    /// The pages whose bitmaps are kept, in order.
    std::vector<int> keptPages() const;
    /// How many times a page has been played for the view.
    int pagesPlayed() const { return pagesPlayed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Layout {
        int pageCount = 0;
        int width = 0;
        int height = 0;
        double scale = 1;
        double zoom = 0;
        bool operator==(const Layout&) const = default;
    };
    Layout currentLayout() const;
    /// Lays out the slots anew when the page size, zoom, scale or count changed, keeping the
    /// same place of the middle page in view. Gives whether anything changed.
    bool relayout();
    void updateBars();
    void scrollToPage(int page);
    /// The first and last page that the view shows (0, 0 without pages).
    std::pair<int, int> visiblePages() const;
    int pageLeft() const;
    void placeLayer();
    /// Draws page n unless it is kept (or could not be drawn); false when the preview ended.
    bool drawPage(int page);
    /// The user scrolled: the preview follows the middle page.
    void followMiddlePage();

    preview::TFilePreview& preview_;
    QScrollArea& box_;
    bool active_ = false;
    /// Set while the view moves the preview itself, or scrolls on its own.
    bool steering_ = false;
    TPageColumn column_;
    Layout layout_;
    std::map<int, QPixmap> pages_;
    /// Pages that could not be drawn stay blank paper until the layout changes.
    std::vector<int> failed_;
    QPointer<QWidget> layer_;
    int layerPage_ = 0;
    int pagesPlayed_ = 0;
    QTimer beyondTimer_;
    /// Ctrl+wheel delta units not yet used for a zoom step.
    double zoomUnits_ = 0;
};

} // namespace previewer
