// Where the texts of a page land on the preview's page bitmap: the page replayed at the
// preview's geometry onto a surface that draws nothing and notes the box each text covers.
#pragma once

#include "previewer/DocumentSource.h"
#include "previewer/TextSearch.h"

#include <QPolygonF>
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

/// Where the matched characters are drawn on the bitmap: the box of their cells along the
/// text's line, turned with the text (the whole record's box when the characters cannot be told
/// apart); none when the page cannot be replayed or has no such text.
std::optional<QPolygonF> MatchShape(const TDocumentSource& source, const TPageGeometry& geometry,
                                    const TTextMatch& match);

/// The upright box that holds MatchShape().
std::optional<QRect> MatchBox(const TDocumentSource& source, const TPageGeometry& geometry,
                              const TTextMatch& match);

} // namespace previewer
