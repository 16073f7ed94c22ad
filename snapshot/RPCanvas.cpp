/*
 * Draws a report on the surface of its output device. A drawing operation first asks
 * beginSurfaceDrawing() for the surface, which is null when nothing is to be drawn, then converts
 * its coordinates to device pixels, loads the pen and brush where it uses them, and makes one
 * surface call. Text takes a longer path: aligned text is drawn whole or split into font code
 * runs, and justified text is placed word by word. Drawing a piece of text moves CurrentX and, for
 * rotated fonts, LineY, and the next piece starts from there, so the order of these calls matters.
 * Realised fonts and the decoded brush pattern are kept between operations and dropped when the
 * run ends.
 */
#include "snapshot/RPCanvas.h"

#include "platform/core/Errors.h"
#include "platform/core/Stream.h"
#include "platform/core/TextCodec.h"
#include "platform/gdi/Surface.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Graphic.h"
#include "snapshot/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace snapshot {

namespace gdi = platform::gdi;

namespace {

// Font heights beyond this many pixels cannot come from a real report; a damaged file must not
// make the platform render glyphs the size of a building.
constexpr double kMaxFontPixels = 32767;
// Justified text draws the spaces of a gap as one text; a gap of more spaces than this would be
// wider than any page, so the count is bounded for damaged widths.
constexpr double kMaxGapSpaces = 1024;

// Turns a size into a pixel count a font request can hold. Zero stays zero, which matters for the
// width, where 0 asks for the natural width.
int fontPixels(double value) {
    return static_cast<int>(
        std::clamp<double>(RoundToDevicePixels(value), -kMaxFontPixels, kMaxFontPixels));
}

// Any value other than variable or fixed, including one outside the enumeration read from a
// damaged file, falls back to the default pitch.
gdi::FontPitch gdiPitch(TFontPitch pitch) {
    switch (pitch) {
    case fpVariable:
        return gdi::FontPitch::Variable;
    case fpFixed:
        return gdi::FontPitch::Fixed;
    default:
        return gdi::FontPitch::Default;
    }
}

/// The platform's kinds of a graphic block; kinds without a picture class give null.
std::unique_ptr<platform::TGraphic> loadGraphic(const TGraphicRef& graphic) {
    std::unique_ptr<platform::TGraphic> picture = platform::createGraphic(graphic.kind());
    // Draw() and StretchDraw() take the null of an unknown kind as nothing to draw, so one such
    // block does not end the playback.
    if (picture) {
        picture->loadFromBytes(graphic.data());
    }
    return picture;
}

/// Records that must hold a bitmap fail for any other kind of picture.
std::unique_ptr<platform::TBitmap> loadBitmap(const TGraphicRef& graphic) {
    // The kind is checked before the bytes are parsed, so a picture of another kind fails here and
    // not inside the bitmap reader.
    if (graphic.kind() != gkBitmap) {
        throw platform::EInvalidCast();
    }
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->loadFromBytes(graphic.data());
    return bitmap;
}

// Joins the texts of the runs and drops the codes between them. The font is not touched, because
// the codes are split off but not applied.
std::string withoutFontCodes(std::string_view text) {
    if (!HasFontCodes(text)) {
        return std::string(text);
    }
    std::string plain;
    for (const TFontCodeRun& run : SplitFontCodeRuns(text)) {
        plain += run.text;
    }
    return plain;
}

} // namespace

/// A realised font and the attributes it was made for.
struct TCanvasReport::TCachedFont {
    // A copy of the whole record as it was when the font was made. Its colour may differ from the
    // current one on a hit, which is why drawing code sets the text colour itself after realising
    // the font.
    TFontRecord key;
    /// The device scale the font was realised for: the same record at another zoom or
    /// resolution is another platform font.
    double zoom = 100;
    double xdpi = 0;
    double ydpi = 0;
    gdi::FontPtr font;
    // Inches at 100 % zoom and scale, not pixels, so they can be handed to SetFontMetrics() as
    // they are.
    double ascent = 0;
    double descent = 0;
    double internalLeading = 0;

    /// The attributes a platform font depends on (colour and vertical alignment do not).
    bool matches(const TFontRecord& f, double atZoom, double atXdpi, double atYdpi) const {
        // Sizes and resolutions are compared exactly, so the slightest difference in height makes
        // another entry. An attribute that starts to influence the font request must be added
        // here, or a font made for another value would be reused.
        return key.Name == f.Name && key.Pitch == f.Pitch && key.Height == f.Height &&
               key.Width == f.Width && key.Bold == f.Bold && key.Underline == f.Underline &&
               key.Italic == f.Italic && key.StrikeOut == f.StrikeOut &&
               key.Rotation == f.Rotation && key.Superscript == f.Superscript &&
               key.Subscript == f.Subscript && key.CharSet == f.CharSet && zoom == atZoom &&
               xdpi == atXdpi && ydpi == atYdpi;
    }
};

// Both are defined here because the font cache holds TCachedFont, which is complete only in this
// file.
TCanvasReport::TCanvasReport() = default;
TCanvasReport::~TCanvasReport() = default;

// Asked from the device at each use and not stored, so a surface the device replaces between
// operations is picked up.
gdi::Surface* TCanvasReport::Canvas() const {
    return Device().Canvas();
}

void TCanvasReport::BeginDoc() {
    TBaseReport::BeginDoc();
    // The base call comes first because it fails while a run is active, and the cache of that run
    // must then stay intact. The pointer is cleared with the list because it points at one of its
    // entries.
    fontCache_.clear();
    realised_ = nullptr;
}

void TCanvasReport::EndDoc() {
    TBaseReport::EndDoc();
    fontCache_.clear();
    realised_ = nullptr;
    // 0 is the identity of an empty picture, so no real bitmap can match it and the next pattern
    // brush decodes its bitmap afresh.
    patternSource_ = 0;
    pattern_.reset();
}

// --- Helpers ---------------------------------------------------------------------------------

gdi::Surface* TCanvasReport::beginSurfaceDrawing() {
    // Null means either that the operation is to be skipped or that the device has no surface;
    // callers treat both alike. The run checks happen in both cases, so drawing outside a run
    // still fails.
    if (!BeginDrawing()) {
        return nullptr;
    }
    return Canvas();
}

std::shared_ptr<const gdi::Image32> TCanvasReport::brushPattern() {
    const TGraphicRef& bitmap = Brush().Bitmap;
    if (bitmap.empty()) {
        return nullptr;
    }
    if (bitmap.identity() != patternSource_) {
        // Decoding comes before the identity is stored. If the bitmap cannot be loaded, the
        // exception leaves the old pattern and its identity as a matching pair.
        pattern_ = std::make_shared<const gdi::Image32>(loadBitmap(bitmap)->image());
        patternSource_ = bitmap.identity();
    }
    return pattern_;
}

void TCanvasReport::applyPenAndBrush(gdi::Surface& surface) {
    gdi::Pen pen;
    pen.style = Pen().Style;
    pen.mode = Pen().Mode;
    pen.width = Pen().Width;
    pen.color = ResolveColor(Pen().Color);
    // The surface is told about a pen only when it differs from the one it holds, so a long series
    // of shapes with the same pen costs a comparison each.
    if (!(surface.pen() == pen)) {
        surface.setPen(pen);
    }
    gdi::Brush brush;
    brush.style = Brush().Style;
    brush.color = ResolveColor(Brush().Color);
    // Decodes the bitmap on its first use, so a brush holding a picture that is no bitmap fails
    // here, at the first shape drawn with it, and not when the brush is set.
    brush.pattern = brushPattern();
    if (!(surface.brush() == brush)) {
        surface.setBrush(brush);
    }
    const auto background = static_cast<gdi::Color>(BkColor());
    if (surface.bkColor() != background) {
        surface.setBkColor(background);
    }
}

gdi::Point TCanvasReport::devicePoint(double x, double y) const {
    return {UnitsToDeviceX(x), UnitsToDeviceY(y)};
}

std::vector<gdi::Point> TCanvasReport::devicePoints(std::span<const TPagePoint> points) const {
    std::vector<gdi::Point> converted;
    converted.reserve(points.size());
    for (const TPagePoint& p : points) {
        converted.push_back(devicePoint(p.x, p.y));
    }
    return converted;
}

// Corners keep the order they were given in; a rectangle given from bottom right to top left
// arrives reversed. Code that needs ordered corners must sort them first, as Ellipse() and
// Rectangle() do.
gdi::Rect TCanvasReport::deviceRect(const TPageRect& rect) const {
    const TDeviceRect r = UnitsToDevice(rect);
    return {r.left, r.top, r.right, r.bottom};
}

gdi::Rect TCanvasReport::deviceBox(double x1, double y1, double x2, double y2) const {
    return deviceRect({{x1, y1}, {x2, y2}});
}

void TCanvasReport::notifyText(std::string_view text) {
    // The codes are stripped only when somebody listens. The drawing operations call this before
    // they draw, so the listener sees the text while CurrentX still has its earlier value.
    if (OnTextOutput) {
        OnTextOutput(withoutFontCodes(text));
    }
}

// --- Fonts -----------------------------------------------------------------------------------

bool TCanvasReport::RealiseFont(gdi::Surface& surface) {
    // Zoom and resolution are compared as well as the flag, because SetZoom() changes the pixel
    // size of the font without marking the font changed. On this path the record still holds the
    // metrics set when the font was realised.
    if (!FontChangedFlag() && realised_ != nullptr && realised_->zoom == Zoom() &&
        realised_->xdpi == XDPI() && realised_->ydpi == YDPI()) {
        surface.selectFont(realised_->font);
        return true;
    }
    const TFontRecord& font = Font();
    const auto hit = std::ranges::find_if(fontCache_, [&](const TCachedFont& entry) {
        return entry.matches(font, Zoom(), XDPI(), YDPI());
    });
    if (hit != fontCache_.end()) {
        // Splicing moves the entry to the front without copying it, so recently used fonts are
        // found first and pointers to entries stay valid.
        fontCache_.splice(fontCache_.begin(), fontCache_, hit);
    } else {
        const bool smaller = font.Superscript || font.Subscript;
        const double height = smaller ? font.Height / kSuperscriptDivisor : font.Height;
        gdi::LogFont request;
        // A negative height asks the platform for a character height without the internal leading;
        // a positive one would mean the whole cell. A 12 point font, 1/6 inch, at 300 dpi gives
        // -50 at 100 % and -100 at 200 %.
        request.height = -fontPixels(Zoom() / 100 * YDPI() * height);
        request.width = fontPixels(XDPI() * font.Width * Zoom() / 100);
        // The platform counts the angle in tenths of a degree: 90 degrees become 900.
        request.escapement = font.Rotation * 10;
        request.weight = font.Bold ? 700 : 400;
        request.italic = font.Italic;
        request.underline = font.Underline;
        request.strikeOut = font.StrikeOut;
        request.faceName = font.Name;
        request.pitch = gdiPitch(font.Pitch);
        request.charSet = font.CharSet;
        if (font.CharSet == 1) {
            // The default set means the face's own set, when all its variants agree on one.
            const std::vector<std::uint8_t> sets = surface.faceCharSets(font.Name);
            // The empty list must be ruled out first: all_of is true for it, and front() would
            // then read an element that does not exist.
            if (!sets.empty() &&
                std::ranges::all_of(sets, [&](std::uint8_t set) { return set == sets.front(); })) {
                request.charSet = sets.front();
            }
        }
        gdi::FontPtr made = surface.createFont(request);
        // Without a font the changed flag stays set and realised_ is left alone, so the next text
        // tries again. This text is drawn in the font the surface already has.
        if (!made) {
            return false;
        }
        // The metrics are those of the selected font, so the new one must be selected before they
        // are read.
        surface.selectFont(made);
        const gdi::TextMetrics metrics = surface.textMetrics();
        // Takes zoom and vertical scale out of the pixel values; 10000 cancels the two
        // percentages. At 300 dpi, scale 100 and zoom 200 a pixel is 1/600 inch, so an ascent of
        // 90 pixels becomes 0.15. For superscript and subscript the result is halved.
        const double toInches = 10000 / (YDPI() * ScaleY() * Zoom()) / (smaller ? 2 : 1);
        fontCache_.push_front({font, Zoom(), XDPI(), YDPI(), std::move(made),
                               metrics.ascent * toInches, metrics.descent * toInches,
                               metrics.internalLeading * toInches});
    }
    realised_ = &fontCache_.front();
    surface.selectFont(realised_->font);
    SetFontMetrics(realised_->ascent, realised_->descent, realised_->internalLeading);
    // Cleared last, so the flag is down even if storing the metrics raised it.
    ClearFontChanged();
    return true;
}

// --- Text ------------------------------------------------------------------------------------

void TCanvasReport::advanceBy(double amount) {
    // The amount is a width as TextWidth() gives it, with scale and zoom in it, while CurrentX is
    // kept without them. At zoom 200 and scale 100 the divisor is 2, so a width of 3 moves the
    // position by 1.5.
    const double inches = amount / zoomedScaleX();
    if (Font().Rotation == 0) {
        SetCurrentX(CurrentX() + inches);
        return;
    }
    const double angle = Font().Rotation * std::numbers::pi / 180;
    SetCurrentX(CurrentX() + inches * std::cos(angle));
    // Subtracted because y grows downwards while the text turns upwards. At 90 degrees CurrentX
    // stays in place and LineY drops by the full advance.
    SetLineY(LineY() - inches * std::sin(angle));
}

// Draws one text in the current font and moves the position past it. Font, text colour and
// background mode of the surface are put back afterwards; alignment and background colour are not,
// so other code must set those before relying on them.
void TCanvasReport::drawPlain(gdi::Surface& surface, std::string_view text, double x, Align align) {
    const gdi::BkMode wanted =
        TextBKMode() == bkOpaque ? gdi::BkMode::Opaque : gdi::BkMode::Transparent;
    const gdi::BkMode previousMode = surface.bkMode();
    if (previousMode != wanted) {
        surface.setBkMode(wanted);
    }
    const auto background = static_cast<gdi::Color>(BkColor());
    if (surface.bkColor() != background) {
        surface.setBkColor(background);
    }
    const gdi::FontPtr previousFont = surface.font();
    const gdi::Color previousColor = surface.textColor();
    RealiseFont(surface);
    surface.setTextColor(ResolveColor(Font().Color));

    // The vertical reference on the current line.
    const TFontRecord& font = Font();
    // The line metrics are in inches, so LineY is brought to inches before they are combined. With
    // 2.54 units per inch a LineY of 5.08 becomes 2.
    const double lineY = LineY() / UnitsFactor();
    gdi::TextAlign placement;
    int y = 0;
    if (font.Superscript) {
        placement.vertical = gdi::VerticalAlign::Top;
        // Halfway between the top of this line and the bottom of the line above, if that has the
        // same metrics. With the line at 2, ascent 0.15, descent 0.05 and height 0.24 it is the
        // mean of 1.85 and 1.81, which is 1.83.
        y = InchesToDeviceY(((lineY - LineAscent()) + (lineY + LineDescent() - LineHeight())) / 2);
    } else if (font.Subscript || font.Align == faBottom) {
        placement.vertical = gdi::VerticalAlign::Bottom;
        // The extra pixel is added after the conversion, so it stays one device pixel at every
        // zoom.
        y = InchesToDeviceY(lineY + LineDescent()) + 1;
    } else if (font.Align == faTop) {
        placement.vertical = gdi::VerticalAlign::Top;
        // The cell begins above the letters by the internal leading. Taking that off as well puts
        // the tops of the letters, not the top of the cell, at the top of the line. RealiseFont()
        // must have run before, since it supplies the leading.
        y = InchesToDeviceY(lineY - LineAscent() - font.InternalLeading);
    } else {
        placement.vertical = gdi::VerticalAlign::Baseline;
        y = InchesToDeviceY(lineY) + 1;
    }
    placement.horizontal = align == Align::Left     ? gdi::HorizontalAlign::Left
                           : align == Align::Center ? gdi::HorizontalAlign::Center
                                                    : gdi::HorizontalAlign::Right;
    if (!(surface.textAlign() == placement)) {
        surface.setTextAlign(placement);
    }
    surface.textOut({UnitsToDeviceX(x), y}, platform::ansiToUtf8(text));

    surface.selectFont(previousFont);
    surface.setTextColor(previousColor);
    if (previousMode != wanted) {
        surface.setBkMode(previousMode);
    }

    // Right-aligned text ends at x, so the position stays there. Left-aligned text moves it by the
    // full width and centred text by half: centred on 4 with an unscaled width of 3, it ends at
    // 5.5.
    SetCurrentX(x);
    if (align == Align::Right) {
        return;
    }
    const double share = align == Align::Left ? 1.0 : 0.5;
    // The delayed measurement covers upright text without codes. Rotated text is measured at once
    // because it moves LineY too.
    if (Font().Rotation == 0 && !HasFontCodes(text)) {
        AdvancePastText(text, share);
    } else {
        advanceBy(TextWidth(text) * share);
    }
}

// Draws the runs one after another, each starting where the previous one left CurrentX. The codes
// change the report's own font, and nothing here puts it back, so the font set by the last code
// also applies to the texts that follow.
void TCanvasReport::drawRuns(gdi::Surface& surface, std::string_view text, double x) {
    SetCurrentX(x);
    for (const TFontCodeRun& run : SplitFontCodeRuns(text)) {
        ApplyFontCodes(run.codes);
        // A run without text still has its codes applied above; it may be a text's closing reset.
        if (!run.text.empty()) {
            drawPlain(surface, run.text, CurrentX(), Align::Left);
        }
    }
}

void TCanvasReport::drawAligned(gdi::Surface& surface, std::string_view text, double x,
                                Align align) {
    if (!HasFontCodes(text)) {
        drawPlain(surface, text, x, align);
        return;
    }
    if (align == Align::Left) {
        drawRuns(surface, text, x);
        return;
    }
    // The surface cannot align a text whose font changes on the way, so the start is worked out
    // from the total width and the runs are drawn from the left. At 300 dpi and zoom 200 a width
    // of 300 pixels shifts the start by 0.25 inch when centred and 0.5 when right-aligned.
    const double width = std::max(1, TextWidthPixels(text));
    const double shift = align == Align::Center ? width / (Zoom() / 100 * XDPI() * 2)
                                                : width / XDPI() * 100 / Zoom();
    drawRuns(surface, text, x - shift * UnitsFactor());
}

void TCanvasReport::TextCentered(std::string_view text, double x) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        notifyText(text);
        drawAligned(*surface, text, x, Align::Center);
    }
}

void TCanvasReport::TextFromLeft(std::string_view text, double x) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        notifyText(text);
        drawAligned(*surface, text, x, Align::Left);
    }
}

void TCanvasReport::TextToRight(std::string_view text, double x) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        notifyText(text);
        drawAligned(*surface, text, x, Align::Right);
    }
}

void TCanvasReport::TextJustified(std::string_view text, double x, double width) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        notifyText(text);
        drawJustified(*surface, text, x, width);
    }
}

void TCanvasReport::drawJustified(gdi::Surface& surface, std::string_view given, double x,
                                  double width) {
    // Counts the spaces between the first and last letter; those at the ends take no part in the
    // spreading. "  a b  c " gives 3, and a text of nothing but spaces gives 0.
    const auto interiorSpaces = [](std::string_view t) {
        const std::size_t first = t.find_first_not_of(' ');
        const std::size_t last = t.find_last_not_of(' ');
        if (first == std::string_view::npos) {
            return 0;
        }
        return static_cast<int>(std::count(t.begin() + first, t.begin() + last, ' '));
    };
    std::string text(given);
    int spaces = interiorSpaces(text);
    if (spaces == 0) {
        // No words to spread: spread the letters instead.
        std::string spread;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i > 0 && text[i] != ' ' && text[i - 1] != ' ') {
                spread.push_back(' ');
            }
            spread.push_back(text[i]);
        }
        text = std::move(spread);
        spaces = interiorSpaces(text);
    }
    // Measured after letters may have been spread, because the inserted spaces belong to the width
    // being shared out.
    const double textWidth = TextWidth(text);
    const double spaceWidth = TextWidth(" ");
    // The room one space takes: its own width plus an equal share of what is missing. For a width
    // of 6 at 100 %, a text of 5, 4 spaces and a space width of 0.1 it is 1 / 4 + 0.1 = 0.35. A
    // text too wide gives a smaller or negative step, and max() covers a single letter, which has
    // no gap.
    const double step =
        (width * ScaleX() * Zoom() / 10000 - textWidth) / std::max(1, spaces) + spaceWidth;

    std::string_view rest = text;
    // Cuts the word off the front of the rest and stops before the next space, so each pass of the
    // loop below begins with at least one space and the rest shrinks until it is empty.
    const auto takeWord = [&rest]() {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view word = rest.substr(0, end);
        rest.remove_prefix(end);
        return word;
    };
    const std::size_t leading = std::min(rest.find_first_not_of(' '), rest.size());
    rest.remove_prefix(leading);
    const std::string_view firstWord = takeWord();
    // Leading spaces keep their natural width and are drawn together with the first word. A text
    // of spaces alone is drawn completely here.
    drawAligned(surface, std::string_view(text).substr(0, leading + firstWord.size()), x,
                Align::Left);

    while (!rest.empty()) {
        const std::size_t run = std::min(rest.find_first_not_of(' '), rest.size());
        rest.remove_prefix(run);
        const std::string_view word = takeWord();
        // Spaces in a row share one gap, each counting a full step, so a double space stays twice
        // as wide as a single one.
        const double gap = static_cast<double>(run) * step;
        const double wordWidth = TextWidth(word);
        // Both coordinates are remembered because drawing the fill moves the position, and with a
        // rotated font LineY moves as well.
        const double startX = CurrentX();
        const double startY = LineY();
        const auto backToStart = [&] {
            SetCurrentX(startX);
            SetLineY(startY);
        };
        // How many natural spaces fit in the gap: 0.35 / 0.1 gives 3 whole ones. A space without
        // width or a negative gap gives no fill.
        const double fitting = spaceWidth > 0 ? gap / spaceWidth : 0;
        if (fitting >= 1) {
            // The spaces carry background, underline and strike-out across the gap.
            const auto count = static_cast<std::size_t>(std::min(fitting, kMaxGapSpaces));
            drawPlain(surface, std::string(count, ' '), startX, Align::Left);
            backToStart();
        }
        advanceBy(gap);
        // One more space, ending exactly where the gap ends, covers the remainder that the whole
        // spaces left open and overlaps the last of them.
        drawPlain(surface, " ", CurrentX(), Align::Right);
        backToStart();
        // The word is placed by its right end, counted from the start of the gap. That leaves
        // CurrentX at the end of the word, where the next gap begins; after trailing spaces there
        // is no word and the position just moves past them.
        advanceBy(wordWidth + gap);
        if (!word.empty()) {
            drawAligned(surface, word, CurrentX(), Align::Right);
        }
    }
}

void TCanvasReport::TextRect(const TPageRect& clip, double x, double y, std::string_view text) {
    gdi::Surface* surface = beginSurfaceDrawing();
    if (surface == nullptr) {
        return;
    }
    notifyText(text);
    const auto background = static_cast<gdi::Color>(BkColor());
    if (surface->bkColor() != background) {
        surface->setBkColor(background);
    }
    const gdi::FontPtr previousFont = surface->font();
    const gdi::Color previousColor = surface->textColor();
    RealiseFont(*surface);
    surface->setTextColor(ResolveColor(Font().Color));
    // Left as it is afterwards; drawPlain() compares the alignment with its own before each text.
    // CurrentX and LineY are not moved by this operation.
    surface->setTextAlign({gdi::HorizontalAlign::Left, gdi::VerticalAlign::Baseline, false});
    gdi::TextOutOptions options;
    options.clipped = true;
    // Unless the brush is clear, the clip rectangle is filled with the background colour behind
    // the text.
    options.opaque = Brush().Style != bsClear;
    options.rect = deviceRect(clip);
    surface->extTextOut(devicePoint(x, y), platform::ansiToUtf8(text), options);
    surface->selectFont(previousFont);
    surface->setTextColor(previousColor);
}

// --- Lines and shapes ------------------------------------------------------------------------

void TCanvasReport::MoveTo(double x, double y) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        surface->moveTo(devicePoint(x, y));
        // The position is kept twice: in pixels on the surface for the next line, and in report
        // units here. A skipped operation changes neither.
        setPenPosition({x, y});
    }
}

void TCanvasReport::LineTo(double x, double y) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        surface->lineTo(devicePoint(x, y));
        setPenPosition({x, y});
    }
}

void TCanvasReport::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        surface->arc(deviceBox(x1, y1, x2, y2), devicePoint(x3, y3), devicePoint(x4, y4));
    }
}

void TCanvasReport::Chord(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        surface->chord(deviceBox(x1, y1, x2, y2), devicePoint(x3, y3), devicePoint(x4, y4));
    }
}

void TCanvasReport::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        surface->pie(deviceBox(x1, y1, x2, y2), devicePoint(x3, y3), devicePoint(x4, y4));
    }
}

void TCanvasReport::Ellipse(double x1, double y1, double x2, double y2) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        // FrameAdjustedBox() moves edges inwards or outwards and needs to know which is which, so
        // corners given as (3, 4) and (1, 2) are first turned into (1, 2) and (3, 4).
        const TDeviceRect ordered = UnitsToDevice(
            {{std::min(x1, x2), std::min(y1, y2)}, {std::max(x1, x2), std::max(y1, y2)}});
        const TDeviceRect box = FrameAdjustedBox(ordered, Pen().Width, Pen().Style, FrameMode());
        surface->ellipse({box.left, box.top, box.right, box.bottom});
    }
}

void TCanvasReport::Rectangle(double x1, double y1, double x2, double y2) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        const TDeviceRect ordered = UnitsToDevice(
            {{std::min(x1, x2), std::min(y1, y2)}, {std::max(x1, x2), std::max(y1, y2)}});
        const TDeviceRect box = FrameAdjustedBox(ordered, Pen().Width, Pen().Style, FrameMode());
        surface->rectangle({box.left, box.top, box.right, box.bottom});
    }
}

void TCanvasReport::ShadeBox(double x1, double y1, double x2, double y2) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        const gdi::Rect box = deviceBox(x1, y1, x2, y2);
        // The platform's rectangle leaves out its right and bottom edge. One pixel more on each
        // makes a box from 10 to 20 include pixel 20, so neighbouring shaded boxes leave no gap
        // between them.
        surface->rectangle({box.left, box.top, box.right + 1, box.bottom + 1});
    }
}

void TCanvasReport::RoundRect(double x1, double y1, double x2, double y2, double cornerWidth,
                              double cornerHeight) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        // Corner sizes are lengths, not positions, so they are converted without the origin and
        // the unprintable edge that UnitsToDeviceX() would add. At 100 % and 300 dpi a corner of
        // 0.1 inch becomes 30 pixels.
        const double scale = Zoom() / 10000 / UnitsFactor();
        surface->roundRect(deviceBox(x1, y1, x2, y2),
                           RoundToDevicePixels(cornerWidth * ScaleX() * scale * XDPI()),
                           RoundToDevicePixels(cornerHeight * ScaleY() * scale * YDPI()));
    }
}

void TCanvasReport::Polygon(std::span<const TPagePoint> points) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        surface->polygon(devicePoints(points));
    }
}

void TCanvasReport::Polyline(std::span<const TPagePoint> points) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        surface->polyline(devicePoints(points));
    }
}

// --- Areas -----------------------------------------------------------------------------------

void TCanvasReport::FillRect(const TPageRect& rect) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        surface->fillRect(deviceRect(rect));
    }
}

void TCanvasReport::FrameRect(const TPageRect& rect) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        surface->frameRect(deviceRect(rect));
    }
}

void TCanvasReport::DrawFocusRect(const TPageRect& rect) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        // The focus rectangle has a fixed look, so the report's pen and brush are not loaded for
        // it.
        surface->drawFocusRect(deviceRect(rect));
    }
}

void TCanvasReport::FloodFill(double x, double y, std::int32_t color, TFloodFillStyle style) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        applyPenAndBrush(*surface);
        // Any style other than fsBorder fills the area that has the given colour; fsBorder fills
        // up to an outline of that colour.
        surface->floodFill(devicePoint(x, y), static_cast<gdi::Color>(color),
                           style == fsBorder ? gdi::FloodFillStyle::Border
                                             : gdi::FloodFillStyle::Surface);
    }
}

// --- Pictures --------------------------------------------------------------------------------

void TCanvasReport::BrushCopy(const TPageRect& dest, const TGraphicRef& bitmap,
                              const TPageRect& source, std::int32_t color) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        // Loaded before the surface is changed, so a damaged or wrong picture fails with pen and
        // brush as they were.
        const auto picture = loadBitmap(bitmap);
        applyPenAndBrush(*surface);
        surface->brushCopy(deviceRect(dest), picture->image(), deviceRect(source),
                           static_cast<gdi::Color>(color));
    }
}

void TCanvasReport::Draw(double x, double y, const TGraphicRef& graphic) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        if (const auto picture = loadGraphic(graphic)) {
            const gdi::Point at = devicePoint(x, y);
            // Only the position is converted; no size is passed, unlike in StretchDraw(), where
            // the rectangle sets it.
            picture->draw(*surface, at.x, at.y);
        }
    }
}

void TCanvasReport::StretchDraw(const TPageRect& rect, const TGraphicRef& graphic) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        if (const auto picture = loadGraphic(graphic)) {
            picture->stretchDraw(*surface, deviceRect(rect));
        }
    }
}

void TCanvasReport::drawBitmapInBox(gdi::Surface& surface, const platform::TBitmap& bitmap,
                                    const gdi::Rect& box) {
    // With SRCAND the bitmap is combined with what is already there: white pixels leave the
    // background visible and black ones stay black. SRCCOPY replaces the background.
    bitmap.stretchBits(surface, box, BitmapAndMode() ? gdi::SRCAND : gdi::SRCCOPY,
                       gdi::StretchMode::Halftone);
}

void TCanvasReport::BitmapAtScale(const TGraphicRef& bitmap, double x, double y, double scaleX,
                                  double scaleY) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        const auto picture = loadBitmap(bitmap);
        // The factors give output pixels per bitmap pixel, whatever the zoom or resolution.
        const gdi::Point at = devicePoint(x, y);
        // A bitmap 100 pixels wide with a factor of 2.5 covers 250 device pixels. The rounding
        // also bounds sizes from damaged factors, so adding them to the corner below does not
        // overflow.
        const int width = RoundToDevicePixels(picture->width() * scaleX);
        const int height = RoundToDevicePixels(picture->height() * scaleY);
        drawBitmapInBox(*surface, *picture, {at.x, at.y, at.x + width, at.y + height});
    }
}

void TCanvasReport::BitmapInRect(const TGraphicRef& bitmap, double x1, double y1, double x2,
                                 double y2) {
    if (gdi::Surface* surface = beginSurfaceDrawing()) {
        // The loaded bitmap is a temporary that lives until the end of this statement, long enough
        // for the drawing.
        drawBitmapInBox(*surface, *loadBitmap(bitmap), deviceBox(x1, y1, x2, y2));
    }
}

void TCanvasReport::DecodedImageInRect(std::span<const std::uint8_t> data,
                                       std::string_view imageType, double x1, double y1, double x2,
                                       double y2) {
    gdi::Surface* surface = beginSurfaceDrawing();
    // The surface is asked for first, so the run checks apply even when no decoder is set; without
    // one the image is left out silently.
    if (surface == nullptr || !OnDecodeImage) {
        return;
    }
    // The stream gets its own copy of the bytes, so whatever the handler does with it cannot
    // change the caller's data.
    platform::TMemoryStream stream(std::vector<std::uint8_t>(data.begin(), data.end()));
    platform::TBitmap bitmap;
    OnDecodeImage(*this, stream, imageType, bitmap);
    drawBitmapInBox(*surface, bitmap, deviceBox(x1, y1, x2, y2));
}

} // namespace snapshot
