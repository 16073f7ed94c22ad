#include "previewer/FindHitList.h"

#include "platform/widgets/EventHandler.h"

#include <QSignalBlocker>

#include <algorithm>

namespace previewer {

namespace {

/// How much of a long line an entry shows before the hit, and in all.
constexpr int kContextBefore = 20;
constexpr int kEntryLength = 60;

} // namespace

QString HitEntryText(const TTextMatch& hit, const QString& line) {
    QString around = line.simplified();
    if (line.size() > kEntryLength) {
        // The hit stays in view however long its line is.
        const int from = std::clamp(hit.offset - kContextBefore, 0,
                                    std::max(0, int(line.size()) - kEntryLength));
        around = line.mid(from, kEntryLength).simplified();
        if (from > 0) {
            around.prepend(QChar(0x2026));
        }
        if (from + kEntryLength < line.size()) {
            around.append(QChar(0x2026));
        }
    }
    return QStringLiteral("Page %1: %2").arg(hit.page).arg(around);
}

TFindHitList::TFindHitList(QWidget* parent)
    : QListWidget(parent) {
    setObjectName(QStringLiteral("FindHits"));
    setUniformItemSizes(true);
    // As wide as its entries ask for; the page keeps the rest.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setSelectionMode(QAbstractItemView::SingleSelection);
    const auto chosen = [this](QListWidgetItem* item) {
        platform::runEventHandler([this, item] { choose(row(item)); });
    };
    connect(this, &QListWidget::itemClicked, this, chosen);
    connect(this, &QListWidget::itemActivated, this, chosen);
    hide();
}

QSize TFindHitList::sizeHint() const {
    // Measured on letters: some faces give an average character width far beyond their
    // letters'.
    return {fontMetrics().horizontalAdvance(QString(40, u'n')), QListWidget::sizeHint().height()};
}

void TFindHitList::setHits(const std::vector<TTextMatch>& hits,
                           const std::function<QString(const TTextMatch&)>& lineOf) {
    const QSignalBlocker quiet(this);
    clear();
    hits_ = hits;
    QStringList entries;
    entries.reserve(qsizetype(hits_.size()));
    for (const TTextMatch& hit : hits_) {
        entries.push_back(HitEntryText(hit, lineOf(hit)));
    }
    addItems(entries);
}

void TFindHitList::markHit(const TTextMatch& match) {
    const auto at = std::lower_bound(hits_.begin(), hits_.end(), match);
    if (at == hits_.end() || !(*at == match)) {
        return;
    }
    const QSignalBlocker quiet(this);
    setCurrentRow(int(at - hits_.begin()));
    scrollToItem(currentItem());
}

void TFindHitList::choose(int row) {
    if (row >= 0 && row < int(hits_.size()) && OnChosen) {
        OnChosen(hits_[std::size_t(row)]);
    }
}

} // namespace previewer
