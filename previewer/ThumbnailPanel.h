// The side panel with a small picture of each page. A picture is drawn only when its place
// scrolls into view, one per turn of the window's message loop, by an engine run of the panel's
// own; a click goes to that page and the page on display is marked.
#pragma once

#include "devices/RPRenderDevice.h"
#include "previewer/DocumentSource.h"
#include "snapshot/PagePlayer.h"

#include <QAbstractListModel>
#include <QImage>
#include <QListView>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace previewer {

/// The box a page's picture is fitted into, in pixels.
inline constexpr int kThumbnailWidth = 96;
inline constexpr int kThumbnailHeight = 124;

/// Pages 1 to n as list rows; a row's picture is asked for through OnWanted and handed in
/// with setPicture.
class TThumbnailModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(int pageCount);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool hasPicture(int row) const { return pictures_.contains(row); }
    void setPicture(int row, QImage picture);

    /// A row is painted whose picture is not made yet.
    std::function<void(int row)> OnWanted;

private:
    int pageCount_ = 0;
    std::map<int, QImage> pictures_;
    /// Rows in the order their pictures were made; the oldest go first when too many are kept.
    std::deque<int> made_;
};

class TThumbnailPanel final : public QListView {
public:
    explicit TThumbnailPanel(QWidget* parent);
    ~TThumbnailPanel() override;

    /// The document on display changed (an empty source: none is shown).
    void setDocument(TDocumentSource source, int pageCount);
    /// Marks page n as the one on display and scrolls it into view.
    void markPage(int n);

    /// A click on page n's picture.
    std::function<void(int n)> OnPageClicked;

    TThumbnailModel& model() { return model_; }
    /// Whether page n's picture has been drawn (and is still kept).
    bool rendered(int n) const { return model_.hasPicture(n - 1); }
    /// Pictures waiting to be drawn.
    bool pending() const { return !wanted_.empty(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void want(int row);
    void renderOne();
    QImage render(int page);
    bool ensureRun();
    void endRun();

    TThumbnailModel model_;
    TDocumentSource source_;
    preview::TRPRenderDevice device_;
    /// The built-in printout's copy; outlives the player, which holds it while a run is active.
    std::unique_ptr<platform::TMemoryStream> stream_;
    snapshot::TPagePlayer player_{snapshot::rdPreview};
    bool running_ = false;
    bool failed_ = false;
    std::set<int> wanted_;
    QTimer timer_;
};

} // namespace previewer
