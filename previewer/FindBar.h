// The find bar at the bottom of the window: a text field, Next, Previous, Match case and a
// status text. It searches the texts of every page as the preview draws them, from the page on
// display on, goes to the page of a match and marks the match on the page.
#pragma once

#include "previewer/MatchHighlight.h"
#include "previewer/TextSearch.h"

#include <QFrame>
#include <QPointer>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace previewer {

class TFindHitList;
class TForm_MTPrev;

inline constexpr const char* kMsgNotFound = "Not found";

class TFindBar final : public QFrame {
public:
    TFindBar(TForm_MTPrev& form, QWidget* parent);
    ~TFindBar() override;

    QLineEdit* FindEdit = nullptr;
    QToolButton* FindNext = nullptr;
    QToolButton* FindPrevious = nullptr;
    QCheckBox* MatchCase = nullptr;
    QLabel* FindStatus = nullptr;
    QToolButton* FindClose = nullptr;
    /// Shows and hides the list of hits beside the page; off at first.
    QToolButton* FindListHits = nullptr;

    /// The list of hits the Hits button shows, placed beside the page by the window.
    void setHitList(TFindHitList* list);
    TFindHitList* hitList() const { return hitList_; }

    /// Shows the bar and puts the caret in its field, the text selected.
    void open();
    /// Stops a running search and hides the bar and the mark; the focus, if the bar had it,
    /// goes back to the page.
    void closeBar();
    /// Finds the next (or previous) match; with an empty field the bar opens instead.
    void findNext();
    void findPrevious();
    /// Esc: a running search stops, else the bar closes.
    void escape();

    /// The document on display changed: what was read of the old one is dropped.
    void documentOpened();
    /// The preview shows another page, or the same one at another zoom.
    void pageShown();

    bool searching() const { return search_.running(); }
    const TTextSearch& search() const { return search_; }
    /// The match on display, if any.
    const std::optional<TTextMatch>& currentMatch() const { return match_; }
    /// The mark over it (a child of the page picture), while one is shown.
    TMatchHighlight* highlight() const { return highlight_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool backward);
    void found(const TTextMatch& match, bool wrapped);
    /// The status of the match on display: its page, its place among the hits once they are
    /// counted, and whether the search went past the document's end to reach it.
    void showFound();
    /// The hits into the list, once they are all counted.
    void fillHitList();
    void placeHighlight();
    void dropHighlight();

    TForm_MTPrev& form_;
    TTextSearch search_;
    std::optional<TTextMatch> match_;
    /// Whether the match on display was reached past the document's end.
    bool wrapped_ = false;
    QPointer<TMatchHighlight> highlight_;
    TFindHitList* hitList_ = nullptr;
    /// What the last search looked for: another text starts again at the page's start.
    QString lastQuery_;
    bool lastMatchCase_ = false;
};

} // namespace previewer
