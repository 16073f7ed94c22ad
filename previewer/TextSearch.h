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

namespace previewer {

/// A place in the texts of a document: a text record of a page and a position in its text.
struct TTextMatch {
    int page = 0;
    int record = 0;
    int offset = 0;
    int length = 0;
    friend bool operator==(const TTextMatch&, const TTextMatch&) = default;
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
    void cancel();
    bool running() const { return timer_.isActive(); }

    std::function<void(const TTextMatch&)> OnFound;
    std::function<void()> OnNotFound;
    /// While pages are being read: pages looked at so far, pages of the document.
    std::function<void(int looked, int pageCount)> OnProgress;

    /// Pages replayed for their texts since the document was set.
    int pagesReplayed() const { return texts_ ? texts_->pagesReplayed() : 0; }

private:
    void slice();
    /// The match on page `page` in the search's direction, within the bounds of this visit.
    std::optional<TTextMatch> searchPage(int page, bool first);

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
};

} // namespace previewer
