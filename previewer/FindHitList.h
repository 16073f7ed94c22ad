// The list of a search's hits beside the page: each hit's page and the line around it. Choosing
// one goes there.
#pragma once

#include "previewer/TextSearch.h"

#include <QListWidget>

#include <functional>
#include <vector>

namespace previewer {

class TFindHitList final : public QListWidget {
public:
    explicit TFindHitList(QWidget* parent);

    /// Lists `hits`; `lineOf` gives the text each one lies in.
    void setHits(const std::vector<TTextMatch>& hits,
                 const std::function<QString(const TTextMatch&)>& lineOf);
    /// Shows `match` as the current entry, without choosing it.
    void markHit(const TTextMatch& match);

    const std::vector<TTextMatch>& hits() const { return hits_; }

    /// A hit was chosen (clicked, or Enter on it).
    std::function<void(const TTextMatch&)> OnChosen;

    QSize sizeHint() const override;

private:
    void choose(int row);

    std::vector<TTextMatch> hits_;
};

/// The entry of a hit: its page and up to some 60 characters of its line around it.
QString HitEntryText(const TTextMatch& hit, const QString& line);

} // namespace previewer
