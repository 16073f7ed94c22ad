// Where the texts of a page land on the preview's page bitmap: the page replayed at the
// preview's geometry onto a surface that draws nothing and notes the box each text covers.
#pragma once

#include "previewer/DocumentSource.h"
#include "previewer/TextSearch.h"

#include <QRect>

#include <optional>

namespace previewer {

/// The preview's page geometry: pixels per inch, zoom (percent) and the page's origin on the
/// bitmap (the ruler bands).
struct TPageGeometry {
    int xdpi = 96;
    int ydpi = 96;
    double zoom = 100;
    int originX = 0;
    int originY = 0;
};

/// The bitmap box of the match's text record, narrowed to the matched characters when the
/// text was drawn in one piece and along the line; none when the page cannot be replayed or
/// has no such text.
std::optional<QRect> MatchBox(const TDocumentSource& source, const TPageGeometry& geometry,
                              const TTextMatch& match);

} // namespace previewer
