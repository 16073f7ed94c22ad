#include "previewer/TextBoxes.h"

#include "devices/RPRenderDevice.h"
#include "platform/core/TextCodec.h"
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

/// A surface that keeps the drawing state and measures text on a surface without pixels, draws
/// nothing, and adds the box of every text output to the text record being drawn.
class TTextBoxSurface final : public gdi::Surface {
public:
    TTextBoxSurface(int xdpi, int ydpi)
        : inner_(16, 16, xdpi, ydpi) {}

    struct Record {
        QString text;
        QRect box;
        /// The box of each character other than a space, in drawing order, while the record
        /// is the wanted one.
        std::vector<QPolygonF> glyphs;
        /// The turn of the text, for joining the boxes of characters along its line.
        double angleDegrees = 0;
    };
    std::vector<Record> records;
    /// The record and characters whose box is wanted.
    TTextMatch wanted;

    gdi::Size size() const override { return inner_.size(); }
    int dpiX() const override { return inner_.dpiX(); }
    int dpiY() const override { return inner_.dpiY(); }
    bool isRaster() const override { return true; }

    void setPen(const gdi::Pen& pen) override { inner_.setPen(pen); }
    gdi::Pen pen() const override { return inner_.pen(); }
    void setBrush(const gdi::Brush& brush) override { inner_.setBrush(brush); }
    gdi::Brush brush() const override { return inner_.brush(); }
    void setBkMode(gdi::BkMode mode) override { inner_.setBkMode(mode); }
    gdi::BkMode bkMode() const override { return inner_.bkMode(); }
    void setBkColor(gdi::Color color) override { inner_.setBkColor(color); }
    gdi::Color bkColor() const override { return inner_.bkColor(); }
    void setTextColor(gdi::Color color) override { inner_.setTextColor(color); }
    gdi::Color textColor() const override { return inner_.textColor(); }
    void setTextAlign(gdi::TextAlign align) override { inner_.setTextAlign(align); }
    gdi::TextAlign textAlign() const override { return inner_.textAlign(); }
    void setPolyFillMode(gdi::PolyFillMode mode) override { inner_.setPolyFillMode(mode); }
    gdi::PolyFillMode polyFillMode() const override { return inner_.polyFillMode(); }
    void setArcDirection(gdi::ArcDirection d) override { inner_.setArcDirection(d); }
    gdi::ArcDirection arcDirection() const override { return inner_.arcDirection(); }
    void setStretchMode(gdi::StretchMode mode) override { inner_.setStretchMode(mode); }
    gdi::StretchMode stretchMode() const override { return inner_.stretchMode(); }
    void moveTo(gdi::Point p) override { inner_.moveTo(p); }
    gdi::Point currentPosition() const override { return inner_.currentPosition(); }
    void setWorldTransform(const gdi::Transform& t) override { inner_.setWorldTransform(t); }
    gdi::Transform worldTransform() const override { return inner_.worldTransform(); }
    void resetClip() override { inner_.resetClip(); }
    void setClipRects(std::span<const gdi::Rect> rects, gdi::ClipCombine combine) override {
        inner_.setClipRects(rects, combine);
    }
    std::optional<std::vector<gdi::Rect>> clipRects() const override { return inner_.clipRects(); }
    gdi::Rect clipBox() const override { return inner_.clipBox(); }
    int save() override { return inner_.save(); }
    void restore(int level) override { inner_.restore(level); }

    gdi::FontPtr createFont(const gdi::LogFont& logFont) override {
        return inner_.createFont(logFont);
    }
    void selectFont(gdi::FontPtr font) override { inner_.selectFont(std::move(font)); }
    gdi::FontPtr font() const override { return inner_.font(); }
    gdi::TextMetrics textMetrics() const override { return inner_.textMetrics(); }
    gdi::Size textExtent(std::string_view utf8) const override { return inner_.textExtent(utf8); }
    std::vector<std::uint8_t> faceCharSets(std::string_view faceName) const override {
        return inner_.faceCharSets(faceName);
    }

    // Shapes, areas and images are left out: only where texts land matters here.
    void lineTo(gdi::Point p) override { inner_.moveTo(p); }
    void rectangle(const gdi::Rect&) override {}
    void ellipse(const gdi::Rect&) override {}
    void roundRect(const gdi::Rect&, int, int) override {}
    void arc(const gdi::Rect&, gdi::Point, gdi::Point) override {}
    void chord(const gdi::Rect&, gdi::Point, gdi::Point) override {}
    void pie(const gdi::Rect&, gdi::Point, gdi::Point) override {}
    void polygon(std::span<const gdi::Point>) override {}
    void polyline(std::span<const gdi::Point>) override {}
    void polylineTo(std::span<const gdi::Point> points) override {
        if (!points.empty()) {
            inner_.moveTo(points.back());
        }
    }
    void polyPolygon(std::span<const gdi::Point>, std::span<const int>) override {}
    void polyPolyline(std::span<const gdi::Point>, std::span<const int>) override {}
    void polyBezier(std::span<const gdi::Point>) override {}
    void polyBezierTo(std::span<const gdi::Point> points) override {
        if (!points.empty()) {
            inner_.moveTo(points.back());
        }
    }
    void beginPath() override {}
    void endPath() override {}
    void abortPath() override {}
    void closeFigure() override {}
    void fillPath() override {}
    void strokePath() override {}
    void strokeAndFillPath() override {}
    void selectClipPath(gdi::ClipCombine) override {}
    void fillRect(const gdi::Rect&) override {}
    void frameRect(const gdi::Rect&) override {}
    void drawFocusRect(const gdi::Rect&) override {}
    void floodFill(gdi::Point, gdi::Color, gdi::FloodFillStyle) override {}
    void patBlt(const gdi::Rect&, gdi::Rop3) override {}
    gdi::Color getPixel(gdi::Point) const override { return gdi::clWhite; }
    void setPixel(gdi::Point, gdi::Color) override {}
    void stretchBlt(const gdi::Rect&, const gdi::Image32&, const gdi::Rect&, gdi::Rop3) override {}
    void alphaBlend(const gdi::Rect&, const gdi::Image32&, const gdi::Rect&, int) override {}
    void brushCopy(const gdi::Rect&, const gdi::Image32&, const gdi::Rect&, gdi::Color) override {}

    void extTextOut(gdi::Point origin, std::string_view utf8,
                    const gdi::TextOutOptions& options) override {
        const gdi::TextAlign align = inner_.textAlign();
        const gdi::Point at = align.updateCurrentPosition ? inner_.currentPosition() : origin;
        const gdi::TextMetrics metrics = inner_.textMetrics();
        int width = 0;
        if (!options.advances.empty()) {
            for (const int advance : options.advances) {
                width += advance;
            }
        } else {
            width = inner_.textExtent(utf8).cx;
        }
        const int dx = align.horizontal == gdi::HorizontalAlign::Left    ? 0
                       : align.horizontal == gdi::HorizontalAlign::Right ? -width
                                                                         : -(width / 2);
        const int top = align.vertical == gdi::VerticalAlign::Top      ? 0
                        : align.vertical == gdi::VerticalAlign::Bottom ? -metrics.height
                                                                       : -metrics.ascent;
        const gdi::FontPtr font = inner_.font();
        const double angle = font ? font->logFont().escapement / 10.0 : 0;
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
                inner_.moveTo({at.x + width, at.y});
            } else if (align.horizontal == gdi::HorizontalAlign::Right) {
                inner_.moveTo({at.x - width, at.y});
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
            return inner_.textExtent(text.toStdString()).cx;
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

private:
    gdi::TextSurface inner_;
};

} // namespace

std::optional<QPolygonF> MatchShape(const TDocumentSource& source, const TPageGeometry& geometry,
                                    const TTextMatch& match) {
    if (source.empty()) {
        return std::nullopt;
    }
    TTextBoxSurface surface(geometry.xdpi, geometry.ydpi);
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
