#include "previewer/TextBoxes.h"

#include "devices/RPRenderDevice.h"
#include "platform/core/TextCodec.h"
#include "platform/gdi/ForwardingSurface.h"
#include "platform/gdi/TextSurface.h"
#include "preview/InputFailure.h"
#include "previewer/GlyphBoxes.h"
#include "snapshot/PagePlayer.h"

#include <QPolygonF>
#include <QTransform>

#include <exception>
#include <vector>

namespace previewer {

namespace {

namespace gdi = platform::gdi;

/// Plays a page onto a surface without pixels, as the preview lays it out, and adds the box of
/// every text output to the text record being drawn instead of drawing the text.
class TTextBoxSurface final : public gdi::ForwardingSurface {
public:
    explicit TTextBoxSurface(gdi::TextSurface& page)
        : gdi::ForwardingSurface(page) {}

    struct Record {
        QString text;
        QRect box;
        /// The box of each character other than a space, in drawing order, while the record
        /// is the wanted one.
        std::vector<QPolygonF> glyphs;
        /// The turn of the text, for joining the boxes of characters along its line.
        double angleDegrees = 0;
    };
    // One entry for each text the player reports, in that order. TPageTexts fills its list from
    // the same callback, so TTextMatch::record indexes both.
    std::vector<Record> records;
    /// The record and characters whose box is wanted.
    TTextMatch wanted;

    void extTextOut(gdi::Point origin, std::string_view utf8,
                    const gdi::TextOutOptions& options) override {
        const gdi::TextAlign align = textAlign();
        const gdi::Point at = align.updateCurrentPosition ? currentPosition() : origin;
        const gdi::TextMetrics metrics = textMetrics();
        int width = 0;
        if (!options.advances.empty()) {
            for (const int advance : options.advances) {
                width += advance;
            }
        } else {
            width = textExtent(utf8).cx;
        }
        const int dx = align.horizontal == gdi::HorizontalAlign::Left    ? 0
                       : align.horizontal == gdi::HorizontalAlign::Right ? -width
                                                                         : -(width / 2);
        const int top = align.vertical == gdi::VerticalAlign::Top      ? 0
                        : align.vertical == gdi::VerticalAlign::Bottom ? -metrics.height
                                                                       : -metrics.ascent;
        const gdi::FontPtr selected = font();
        const double angle = selected ? selected->logFont().escapement / 10.0 : 0;
        QTransform place;
        place.translate(at.x, at.y);
        place.rotate(-angle);
        QRect box = place.mapRect(QRectF(dx, top, width, metrics.height)).toAlignedRect();
        if (options.clipped) {
            const gdi::Rect clip = options.rect.normalized();
            box &= QRect(clip.left, clip.top, clip.width(), clip.height());
        }
        if (align.updateCurrentPosition) {
            if (align.horizontal == gdi::HorizontalAlign::Left) {
                moveTo({at.x + width, at.y});
            } else if (align.horizontal == gdi::HorizontalAlign::Right) {
                moveTo({at.x - width, at.y});
            }
        }
        if (records.empty() || box.isEmpty()) {
            return;
        }
        Record& record = records.back();
        record.box |= box;
        if (int(records.size()) - 1 != wanted.record) {
            return;
        }
        // A record may be drawn in pieces (a justified line word by word, runs of font codes),
        // but every character other than a space is drawn once and in order.
        const QString piece = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        TGlyphRun run;
        run.origin = QPointF(at.x, at.y);
        run.angleDegrees = angle;
        run.left = dx;
        run.top = top;
        run.height = metrics.height;
        run.advances = DrawnAdvances(piece, options.advances, [this](const QString& text) {
            return textExtent(text.toStdString()).cx;
        });
        record.angleDegrees = angle;
        for (int i = 0; i < int(piece.size()); ++i) {
            if (piece.at(i) == QLatin1Char(' ')) {
                continue;
            }
            QPolygonF glyph = GlyphSpanBox(run, i, i + 1);
            if (options.clipped) {
                const gdi::Rect clip = options.rect.normalized();
                glyph = glyph.intersected(
                    QPolygonF(QRectF(clip.left, clip.top, clip.width(), clip.height())));
            }
            record.glyphs.push_back(glyph);
        }
    }
};

} // namespace

std::optional<QPolygonF> MatchShape(const TDocumentSource& source, const TPageGeometry& geometry,
                                    const TTextMatch& match) {
    if (source.empty()) {
        return std::nullopt;
    }
    // Only the drawing state, the fonts and the current position of the page matter here.
    gdi::TextSurface page(16, 16, geometry.xdpi, geometry.ydpi);
    TTextBoxSurface surface(page);
    surface.wanted = match;
    preview::TRPRenderDevice device;
    device.BindCanvas(&surface);
    // Declared before the player, which may still hold it when a failure ends the run early.
    std::unique_ptr<platform::TMemoryStream> stream;
    snapshot::TPagePlayer player(snapshot::rdPreview);
    player.SetDevice(&device);
    player.OnTextOutput = [&surface](std::string_view text) {
        TTextBoxSurface::Record record;
        record.text = QString::fromStdString(platform::ansiToUtf8(text));
        surface.records.push_back(record);
    };
    // The mark is an extra: a document that fails here is the preview's to report, not the
    // mark's.
    std::optional<QPolygonF> found;
    try {
        stream = source.attach(player);
        if (!preview::BeginRunShowingInputError(player)) {
            return std::nullopt;
        }
        player.SetResolution(geometry.xdpi, geometry.ydpi);
        player.SetZoom(geometry.zoom);
        player.SetUnprintable(0, 0, 0, 0);
        player.SetDeviceOrigin(geometry.originX, geometry.originY);
        player.PlayPage(static_cast<std::uint16_t>(match.page));
        if (match.record >= 0 && match.record < int(surface.records.size())) {
            const TTextBoxSurface::Record& record = surface.records[std::size_t(match.record)];
            const QPolygonF span = TextSpanBox(record.text, record.glyphs, record.angleDegrees,
                                               match.offset, match.offset + match.length);
            if (!span.boundingRect().isEmpty()) {
                found = span;
            } else if (!record.box.isEmpty()) {
                found = QPolygonF(QRectF(record.box));
            }
        }
        player.EndRun();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return found;
}

std::optional<QRect> MatchBox(const TDocumentSource& source, const TPageGeometry& geometry,
                              const TTextMatch& match) {
    const std::optional<QPolygonF> shape = MatchShape(source, geometry, match);
    if (!shape) {
        return std::nullopt;
    }
    return shape->boundingRect().toAlignedRect();
}

} // namespace previewer
