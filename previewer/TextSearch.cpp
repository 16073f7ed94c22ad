#include "previewer/TextSearch.h"

#include "platform/widgets/EventHandler.h"

#include <QElapsedTimer>

#include <algorithm>

namespace previewer {

namespace {

/// How long, and how many pages, one slice may read before the window's messages run again.
constexpr int kSliceMilliseconds = 15;
constexpr int kSlicePages = 50;

} // namespace

TTextSearch::TTextSearch() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { platform::runEventHandler([this] { slice(); }); });
    countTimer_.setInterval(0);
    QObject::connect(&countTimer_, &QTimer::timeout,
                     [this] { platform::runEventHandler([this] { countSlice(); }); });
}

TTextSearch::~TTextSearch() = default;

void TTextSearch::setDocument(TDocumentSource source) {
    cancel();
    texts_ = source.empty() ? nullptr : std::make_unique<TPageTexts>(std::move(source));
    countedQuery_.clear();
    countedPages_ = 0;
    hits_.clear();
}

void TTextSearch::cancel() {
    timer_.stop();
    countTimer_.stop();
}

void TTextSearch::start(const QString& query, bool matchCase, bool backward, int page,
                        const TTextMatch* after) {
    cancel();
    pageCount_ = texts_ && !query.isEmpty() ? texts_->pageCount() : 0;
    if (pageCount_ <= 0) {
        if (OnNotFound) {
            OnNotFound();
        }
        return;
    }
    query_ = query;
    sensitivity_ = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (query_ != countedQuery_ || sensitivity_ != countedSensitivity_) {
        countedQuery_ = query_;
        countedSensitivity_ = sensitivity_;
        countedPages_ = 0;
        hits_.clear();
    }
    wrapped_ = false;
    backward_ = backward;
    startPage_ = std::clamp(page, 1, pageCount_);
    fromPageEdge_ = after == nullptr || after->page != startPage_;
    if (!fromPageEdge_) {
        startRecord_ = after->record;
        startOffset_ = backward ? after->offset : after->offset + 1;
    }
    visited_ = 0;
    timer_.start();
}

std::optional<TTextMatch> TTextSearch::searchPage(int page, bool first) {
    const std::vector<QString>& texts = texts_->texts(page);
    const int count = static_cast<int>(texts.size());
    // The first visit of the start page looks only beyond the start; the last one (after the
    // wrap) looks at the whole page, where only what lies before the start can still match.
    const bool bounded = first && !fromPageEdge_;
    if (!backward_) {
        for (int r = bounded ? startRecord_ : 0; r < count; ++r) {
            const int from = bounded && r == startRecord_ ? startOffset_ : 0;
            const qsizetype at = texts[r].indexOf(query_, from, sensitivity_);
            if (at >= 0) {
                return TTextMatch{page, r, int(at), int(query_.size())};
            }
        }
        return std::nullopt;
    }
    for (int r = bounded ? std::min(startRecord_, count - 1) : count - 1; r >= 0; --r) {
        qsizetype from = -1;
        if (bounded && r == startRecord_) {
            // Strictly before the start: a match must begin at startOffset_ - 1 or earlier.
            if (startOffset_ <= 0) {
                continue;
            }
            from = startOffset_ - 1;
        }
        const qsizetype at = texts[r].lastIndexOf(query_, from, sensitivity_);
        if (at >= 0) {
            return TTextMatch{page, r, int(at), int(query_.size())};
        }
    }
    return std::nullopt;
}

void TTextSearch::slice() {
    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    // One visit per page, and the start page once more after the wrap.
    while (visited_ <= pageCount_) {
        const int step = backward_ ? -visited_ : visited_;
        const int page = ((startPage_ - 1 + step) % pageCount_ + pageCount_) % pageCount_ + 1;
        const bool first = visited_ == 0;
        ++visited_;
        if (const std::optional<TTextMatch> match = searchPage(page, first)) {
            timer_.stop();
            // Past the end: on a page before the start (after it, backward), or on the start
            // page's second visit.
            wrapped_ = visited_ > pageCount_ || (backward_ ? page > startPage_ : page < startPage_);
            if (!counted()) {
                countTimer_.start();
            }
            if (OnFound) {
                OnFound(*match);
            }
            return;
        }
        if (++pages >= kSlicePages || clock.elapsed() >= kSliceMilliseconds) {
            if (OnProgress) {
                OnProgress(visited_, pageCount_);
            }
            return;
        }
    }
    timer_.stop();
    if (OnNotFound) {
        OnNotFound();
    }
}

void TTextSearch::countSlice() {
    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    while (countedPages_ < pageCount_) {
        const int page = ++countedPages_;
        const std::vector<QString>& texts = texts_->texts(page);
        for (int r = 0; r < int(texts.size()); ++r) {
            // Every place a search stops at, overlapping ones too, as Next goes from one to
            // the next.
            for (qsizetype at =
                     texts[std::size_t(r)].indexOf(countedQuery_, 0, countedSensitivity_);
                 at >= 0;
                 at = texts[std::size_t(r)].indexOf(countedQuery_, at + 1, countedSensitivity_)) {
                hits_.push_back(TTextMatch{page, r, int(at), int(countedQuery_.size())});
            }
        }
        if (++pages >= kSlicePages || clock.elapsed() >= kSliceMilliseconds) {
            return;
        }
    }
    countTimer_.stop();
    if (OnCounted) {
        OnCounted();
    }
}

QString TTextSearch::lineOf(const TTextMatch& match) const {
    if (!texts_ || !texts_->has(match.page)) {
        return {};
    }
    const std::vector<QString>& texts = texts_->texts(match.page);
    return match.record >= 0 && match.record < int(texts.size()) ? texts[std::size_t(match.record)]
                                                                 : QString();
}

std::optional<int> TTextSearch::hitNumber(const TTextMatch& match) const {
    if (!counted()) {
        return std::nullopt;
    }
    const auto at = std::lower_bound(hits_.begin(), hits_.end(), match);
    if (at == hits_.end() || !(*at == match)) {
        return std::nullopt;
    }
    return int(at - hits_.begin()) + 1;
}

} // namespace previewer
