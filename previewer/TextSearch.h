// Finding a text in the pages of a document without holding up the window: the pages are read
// in slices on the window's thread between its other messages, from a position on, wrapping at
// the end of the document, and what is read stays for the next search of the same document.
#pragma once

#include "previewer/DocumentSource.h"
#include "previewer/PageTexts.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace previewer {

/// A place in the texts of a document: a text record of a page and a position in its text.
struct TTextMatch {
    int page = 0;
    int record = 0;
    int offset = 0;
    int length = 0;
    friend bool operator==(const TTextMatch&, const TTextMatch&) = default;
    /// Document order: by page, record, then position.
    friend bool operator<(const TTextMatch& a, const TTextMatch& b) {
        return std::tie(a.page, a.record, a.offset, a.length) <
               std::tie(b.page, b.record, b.offset, b.length);
    }
};

class TTextSearch {
public:
    TTextSearch();
    ~TTextSearch();
    TTextSearch(const TTextSearch&) = delete;
    TTextSearch& operator=(const TTextSearch&) = delete;

    /// A new document: the texts read so far are dropped, a running search stops.
    void setDocument(TDocumentSource source);

    /// Starts looking for `query`, cancelling a running search. Forward, the search starts just
    /// after `after` when it is given, else at the start of page `page`; backward, just before
    /// `after`, else at the end of page `page`. Reports through OnFound or OnNotFound.
    void start(const QString& query, bool matchCase, bool backward, int page,
               const TTextMatch* after);
    /// Stops a running search and the counting of the hits.
    void cancel();
    bool running() const { return timer_.isActive(); }

    /// Whether the last match was found past the document's end (forward) or start (backward),
    /// from the other end on.
    bool wrapped() const { return wrapped_; }
    /// Whether the last search went backward.
    bool backward() const { return backward_; }

    /// After a match, every hit of the query in the document is looked for too, in the same
    /// slices. The hits so far, in document order; complete once counted() holds.
    const std::vector<TTextMatch>& hits() const { return hits_; }
    bool counted() const { return countedPages_ >= pageCount_ && pageCount_ > 0; }
    bool counting() const { return countTimer_.isActive(); }
    /// The text of the record `match` lies in (read already when it was found).
    QString lineOf(const TTextMatch& match) const;
    /// The place of `match` among the hits (1 for the first), once they are all counted.
    std::optional<int> hitNumber(const TTextMatch& match) const;

    std::function<void(const TTextMatch&)> OnFound;
    std::function<void()> OnNotFound;
    /// Every hit of the query has been counted.
    std::function<void()> OnCounted;
    /// While pages are being read: pages looked at so far, pages of the document.
    std::function<void(int looked, int pageCount)> OnProgress;

    /// Pages replayed for their texts since the document was set.
    int pagesReplayed() const { return texts_ ? texts_->pagesReplayed() : 0; }

private:
    void slice();
    /// The match on page `page` in the search's direction, within the bounds of this visit.
    std::optional<TTextMatch> searchPage(int page, bool first);
    void countSlice();

    QTimer timer_;
    std::unique_ptr<TPageTexts> texts_;
    QString query_;
    Qt::CaseSensitivity sensitivity_ = Qt::CaseInsensitive;
    bool backward_ = false;
    int startPage_ = 1;
    /// Where the first visit of the start page begins (record, offset); backward, where it
    /// ends (exclusive).
    int startRecord_ = 0;
    int startOffset_ = 0;
    bool fromPageEdge_ = true;
    /// Pages visited so far; the start page is visited again last, for what lies before the
    /// start.
    int visited_ = 0;
    int pageCount_ = 0;
    bool wrapped_ = false;

    QTimer countTimer_;
    /// What the hits are of: another query or case counts again.
    QString countedQuery_;
    Qt::CaseSensitivity countedSensitivity_ = Qt::CaseInsensitive;
    int countedPages_ = 0;
    std::vector<TTextMatch> hits_;
};

} // namespace previewer
