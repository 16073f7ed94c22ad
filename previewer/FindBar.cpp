/*
 * Starts searches from the find field, shows the match they report and keeps one highlight on the
 * page. find starts search_, whose callbacks lead to found, the status label and the hit list; a
 * hit chosen in the list goes straight to found. found sets match_ before it changes the page,
 * because pageShown uses it to tell the match's own page, which gets the mark, from another page,
 * which ends the match. Closing the bar, opening a document or looking for another text ends the
 * match too.
 */
#include "previewer/FindBar.h"

#include "platform/widgets/EventHandler.h"
#include "preview/PreviewGeometry.h"
#include "previewer/ContinuousView.h"
#include "previewer/FindHitList.h"
#include "previewer/MatchHighlight.h"
#include "previewer/Mtprev.h"
#include "previewer/TextBoxes.h"
#include "previewer/ViewerFeatures.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace previewer {

TFindBar::TFindBar(TForm_MTPrev& form, QWidget* parent)
    : QFrame(parent)
    , form_(form) {
    setObjectName(QStringLiteral("FindBar"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);

    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(QStringLiteral("Find"));
    // Esc and Shift+Enter are caught in the field itself; plain Enter comes through returnPressed.
    FindEdit->installEventFilter(this);
    const auto button = [this](const char* name, const char* caption, const char* hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(hint));
        // A click leaves the focus in the field, so typing, Enter and Esc go on working there.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    FindNext = button("FindNext", "Next", "Find Next (F3)");
    FindPrevious = button("FindPrevious", "Previous", "Find Previous (Shift+F3)");
    MatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    MatchCase->setFocusPolicy(Qt::NoFocus);
    FindStatus = new QLabel(this);
    FindStatus->setObjectName(QStringLiteral("FindStatus"));
    // The status takes the room left over. Its own size hint must not count: with the window's
    // font an empty label asks for some 600 pixels, and opening the bar widened the window.
    FindStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FindListHits = button("FindListHits", "Hits", "List every hit beside the page");
    FindListHits->setCheckable(true);
    FindClose = button("FindClose", "Close", "Close the Find Bar (Esc)");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(FindEdit, 1);
    row->addWidget(FindNext);
    row->addWidget(FindPrevious);
    row->addWidget(MatchCase);
    row->addWidget(FindListHits);
    row->addWidget(FindStatus, 1);
    row->addWidget(FindClose);

    const auto handle = [this](auto* sender, auto signal, auto action) {
        QObject::connect(sender, signal, this, [action] { platform::runEventHandler(action); });
    };
    handle(FindEdit, &QLineEdit::returnPressed, [this] { findNext(); });
    handle(FindNext, &QToolButton::clicked, [this] { findNext(); });
    handle(FindPrevious, &QToolButton::clicked, [this] { findPrevious(); });
    handle(FindClose, &QToolButton::clicked, [this] { closeBar(); });
    handle(FindListHits, &QToolButton::toggled, [this] {
        if (hitList_ != nullptr) {
            // Shown before it is filled, as fillHitList passes over a hidden list.
            hitList_->setVisible(FindListHits->isChecked());
            fillHitList();
        }
    });

    search_.OnFound = [this](const TTextMatch& match) {
        platform::runEventHandler([&] { found(match, search_.wrapped()); });
    };
    search_.OnNotFound = [this] {
        // With the match gone, the next search starts from the page on display.
        match_.reset();
        dropHighlight();
        FindStatus->setText(QString::fromLatin1(kMsgNotFound));
    };
    search_.OnCounted = [this] {
        // The count can finish after the match was shown, so the status is written again, now with
        // its number among the hits. While a search runs, its progress text stays.
        if (match_ && !search_.running()) {
            showFound();
        }
        fillHitList();
    };
    search_.OnProgress = [this](int looked, int pageCount) {
        FindStatus->setText(QStringLiteral("Searching page %1 of %2").arg(looked).arg(pageCount));
    };
    hide();
}

// The mark is a child of the page's picture, not of the bar, and would otherwise stay on the page.
TFindBar::~TFindBar() {
    dropHighlight();
}

// The list is optional: the bar tests the pointer before each use outside this method, and works
// without one.
void TFindBar::setHitList(TFindHitList* list) {
    hitList_ = list;
    hitList_->OnChosen = [this](const TTextMatch& hit) {
        if (form_.DocumentShown && form_.FilePreview1.Previewing()) {
            // The chosen hit replaces whatever a running Next was looking for.
            if (search_.running()) {
                search_.cancel();
            }
            // A hit picked by hand has not come round the document's end, so the status says
            // nothing of continuing.
            found(hit, false);
        }
    };
}

void TFindBar::open() {
    show();
    if (hitList_ != nullptr) {
        hitList_->setVisible(FindListHits->isChecked());
    }
    FindEdit->setFocus(Qt::ShortcutFocusReason);
    FindEdit->selectAll();
}

// lastQuery_ is kept but match_ is not, so the same text looked for again starts from the page on
// display.
void TFindBar::closeBar() {
    search_.cancel();
    match_.reset();
    dropHighlight();
    FindStatus->clear();
    if (hitList_ != nullptr) {
        hitList_->hide();
    }
    // Hidden with the focus, the field would pass it on along the tab chain to the zoom field,
    // all its text selected, and Ctrl+C would copy the zoom instead of the page. (The window's
    // own record of its focus holds while another window is active, too.)
    if (isAncestorOf(form_.focusWidget())) {
        form_.FocusPage();
    }
    hide();
}

// Works in two steps: the first Esc stops a running search and leaves the bar and the current
// match, the next one closes the bar.
void TFindBar::escape() {
    if (search_.running()) {
        search_.cancel();
        FindStatus->setText(QStringLiteral("Search stopped"));
        return;
    }
    closeBar();
}

void TFindBar::findNext() {
    find(false);
}

void TFindBar::findPrevious() {
    find(true);
}

void TFindBar::find(bool backward) {
    // F3 with the bar closed opens it and, if the field still holds a text, searches for it at
    // once; with an empty field it stops there for the user to type.
    if (!isVisible() || FindEdit->text().isEmpty()) {
        open();
        if (FindEdit->text().isEmpty()) {
            return;
        }
    }
    if (!form_.DocumentShown || !form_.FilePreview1.Previewing()) {
        FindStatus->setText(QString::fromLatin1(kMsgNotFound));
        return;
    }
    const QString query = FindEdit->text();
    const bool matchCase = MatchCase->isChecked();
    if (query != lastQuery_ || matchCase != lastMatchCase_) {
        // Another text is looked for from the page on display, not from the old match.
        match_.reset();
        lastQuery_ = query;
        lastMatchCase_ = matchCase;
        // The listed hits belong to the former text; the list is filled again once the new search
        // has counted.
        if (hitList_ != nullptr) {
            hitList_->setHits({}, {});
        }
    }
    const int page = form_.FilePreview1.PagePosition().pageNumber;
    FindStatus->setText(QStringLiteral("Searching"));
    search_.start(query, matchCase, backward, page, match_ ? &*match_ : nullptr);
}

void TFindBar::found(const TTextMatch& match, bool wrapped) {
    // Must come before ShowPage below: pageShown compares the new page with match_ and would drop
    // the mark on seeing an older match.
    match_ = match;
    wrapped_ = wrapped;
    showFound();
    if (hitList_ != nullptr) {
        hitList_->markHit(match);
    }
    if (form_.FilePreview1.PagePosition().pageNumber != match.page) {
        // The page change places the mark (pageShown).
        form_.FilePreview1.ShowPage(static_cast<std::uint16_t>(match.page));
    } else {
        placeHighlight();
    }
    // Only now: showing a page puts the scroll position back as it was.
    if (highlight_ && form_.ContinuousPages()) {
        form_.ContinuousView->ensureVisible(match.page, highlight_->geometry(), 50);
    } else if (highlight_ && form_.FilePreview1.Picture() != nullptr) {
        // The highlight's place is relative to the picture, while the scroll box counts from its
        // content, so the picture's position is added. The margins are taken from the box's
        // centre: a width of 80 gives 40 + 50 = 90, which leaves 50 pixels free at either side.
        const QRect box = highlight_->geometry().translated(form_.FilePreview1.Picture()->pos());
        form_.ScrollBox1->ensureVisible(box.center().x(), box.center().y(), box.width() / 2 + 50,
                                        box.height() / 2 + 50);
    }
}

// Needs match_ to be set; both callers see to that. A full status reads "Found on page 3 (2 of 7),
// continued from the start"; the number is left out while hitNumber has none to give.
void TFindBar::showFound() {
    QString status = QStringLiteral("Found on page %1").arg(match_->page);
    if (const std::optional<int> number = search_.hitNumber(*match_)) {
        status += QStringLiteral(" (%1 of %2)").arg(*number).arg(search_.hits().size());
    }
    if (wrapped_) {
        status += search_.backward() ? QStringLiteral(", continued from the end")
                                     : QStringLiteral(", continued from the start");
    }
    FindStatus->setText(status);
}

// Equal hits are left alone, so repeated calls, from the count or from the Hits button, do not
// build the list anew.
void TFindBar::fillHitList() {
    if (hitList_ == nullptr || !hitList_->isVisible() || !search_.counted() ||
        hitList_->hits() == search_.hits()) {
        return;
    }
    hitList_->setHits(search_.hits(),
                      [this](const TTextMatch& hit) { return search_.lineOf(hit); });
    // The match may have been found before the list had any hits, when markHit had none to mark.
    if (match_) {
        hitList_->markHit(*match_);
    }
}

void TFindBar::documentOpened() {
    search_.setDocument(DocumentOf(form_));
    if (hitList_ != nullptr) {
        hitList_->setHits({}, {});
    }
    // The old match names a page and place of the former document.
    match_.reset();
    dropHighlight();
    FindStatus->clear();
}

void TFindBar::pageShown() {
    if (!match_) {
        return;
    }
    if (form_.FilePreview1.PagePosition().pageNumber != match_->page) {
        // Another page: the mark goes; the next search starts from the page on display.
        match_.reset();
        dropHighlight();
        return;
    }
    // The same page may be shown at another zoom or with other rulers, so the mark's shape is
    // worked out again.
    placeHighlight();
}

void TFindBar::placeHighlight() {
    QWidget* picture = match_ ? form_.PagePicture(match_->page) : nullptr;
    if (!match_ || picture == nullptr || !form_.FilePreview1.Previewing()) {
        dropHighlight();
        return;
    }
    const preview::TFilePreview& preview = form_.FilePreview1;
    TPageGeometry geometry;
    geometry.xdpi = preview.ScreenXDPI();
    geometry.ydpi = preview.ScreenYDPI();
    geometry.zoom = preview.ZoomFactor();
    // The ruler bands shift the page within its picture, and the mark must shift with it.
    geometry.originX = preview::LeftBand(preview.RulerType);
    geometry.originY = preview::TopBand(preview.RulerType);
    const std::optional<QPolygonF> shape = MatchShape(DocumentOf(form_), geometry, *match_);
    if (!shape) {
        dropHighlight();
        return;
    }
    // The picture is another widget when the view changes between one page and continuous pages;
    // the mark is then made anew on it. Otherwise the present mark just takes the new shape.
    if (!highlight_ || highlight_->parentWidget() != picture) {
        dropHighlight();
        highlight_ = new TMatchHighlight(picture);
    }
    highlight_->setShape(*shape);
    highlight_->show();
    highlight_->raise();
}

// May be called without a mark, as deleting null does nothing.
void TFindBar::dropHighlight() {
    delete highlight_.data();
    highlight_ = nullptr;
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FindEdit && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Escape) {
            platform::runEventHandler([this] { escape(); });
            return true;
        }
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
            key.modifiers() == Qt::ShiftModifier) {
            platform::runEventHandler([this] { findPrevious(); });
            // Taking the key here keeps Shift+Enter from also raising returnPressed, which would
            // search forward right after the search backward.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace previewer
