#include "snapshot/RPBase.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

namespace snapshot {

namespace {

// Device pixels far beyond any page can only come from damaged input; they are held within a
// range that no later arithmetic on them (frame adjustment, sizes) can overflow.
constexpr double kMaxDevicePixels = 1 << 22;

int roundHalfEven(double value) {
    return RoundToDevicePixels(value);
}

// Anything but exactly "1" switches off, an empty value included.
bool codeIsOn(const std::string& value) {
    return value == "1";
}

template <typename Number>
bool parseNumber(const std::string& text, Number& out) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    // The whole text must be used up: "12x" fails although 12 has already been written to out, so
    // callers use out only on success.
    return error == std::errc() && stop == end;
}

/// A width of `pixels` on a device of `xdpi` in report units, at horizontal scale `scaleX` (in
/// percent): what TextWidth() gives, and what an advance owed since a text was drawn adds up to.
double widthInReportUnits(int pixels, double scaleX, double xdpi, double unitsFactor) {
    // 96 pixels at 96 dpi and scale 100 are 96 * 100 / 9600 = 1 inch, or 25.4 with a units factor
    // of 25.4.
    return pixels * scaleX / (xdpi * 100) * unitsFactor;
}

} // namespace

std::uint64_t TGraphicRef::nextSerial() {
    // Atomic, so that numbers stay unique should pictures ever be read on two threads.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool operator==(const TGraphicRef& a, const TGraphicRef& b) {
    if (a.kind_ != b.kind_ || a.empty() != b.empty()) {
        return false;
    }
    // References to the same data need no byte comparison; otherwise equal bytes make two pictures
    // equal, whatever their serial numbers.
    if (a.data_ == b.data_) {
        return true;
    }
    return std::ranges::equal(a.data(), b.data());
}

int RoundToDevicePixels(double pixels) {
    // Written as a negation so that NaN, which fails both range tests, ends at the lower limit
    // instead of reaching the cast to int.
    if (!(pixels > -kMaxDevicePixels)) {
        return static_cast<int>(-kMaxDevicePixels);
    }
    if (!(pixels < kMaxDevicePixels)) {
        return static_cast<int>(kMaxDevicePixels);
    }
    return static_cast<int>(std::nearbyint(pixels));
}

// Expects corners already in order, and adds inset to left and top and 2 - outset to right and
// bottom. A pen 5 wide with fmInset gives inset 2 and outset 3, so left 10 becomes 12 and right 50
// becomes 49.
TDeviceRect FrameAdjustedBox(const TDeviceRect& ordered, int penWidth, TPenStyle penStyle,
                             TFrameMode frameMode) {
    // Integer division rounds toward zero, as the halves of the pen width are meant to.
    int inset = 0;
    int outset = 0;
    if (penStyle == psClear) {
        inset = 0;
        outset = 0;
    } else if (penStyle == psInsideFrame || frameMode == fmNone) {
        inset = 0;
        outset = 1;
    } else if (frameMode == fmInset) {
        inset = penWidth / 2;
        outset = penWidth - penWidth / 2;
    } else {
        inset = -(penWidth / 2);
        outset = -(penWidth / 2) - penWidth;
    }
    return {ordered.left + inset, ordered.top + inset, ordered.right - outset + 2,
            ordered.bottom - outset + 2};
}

TBaseReport::TBaseReport() {
    // Every destination passes until OnlyPreview or OnlyPrinter narrows the filter.
    destinationFilter_.set();
}

TBaseReport::~TBaseReport() = default;

void TBaseReport::SetDevice(preview::TRPBaseDevice* device) {
    CheckNotPrinting();
    // A null device selects the built-in neutral one, so that the code below can use device_
    // without a test.
    device_ = device != nullptr ? device : &neutralDevice_;
}

void TBaseReport::SetResolution(double xdpi, double ydpi) {
    // Both values are divisors later on (text widths, snapped font heights), so they must not be
    // zero.
    xdpi_ = xdpi;
    ydpi_ = ydpi;
}

void TBaseReport::SetOrigin(double x, double y) {
    originX_ = x;
    originY_ = y;
}

void TBaseReport::SetUnprintable(double left, double top, double right, double bottom) {
    unprintableLeft_ = left;
    unprintableTop_ = top;
    unprintableRight_ = right;
    unprintableBottom_ = bottom;
}

void TBaseReport::SetDeviceOrigin(int x, int y) {
    deviceOriginX_ = x;
    deviceOriginY_ = y;
}

void TBaseReport::SetUnits(TUnits units) {
    units_ = units;
    switch (units) {
    case unInch:
        unitsFactor_ = 1;
        break;
    case unMM:
        unitsFactor_ = 25.4;
        break;
    case unCM:
        unitsFactor_ = 2.54;
        break;
    case unPoint:
        unitsFactor_ = 72;
        break;
    case unUser:
        // Keeps the factor in force, so going from unMM to unUser leaves 25.4.
        break;
    }
}

void TBaseReport::SetUnitsFactor(double unitsPerInch) {
    // Zero, negative values and NaN all end here and leave both the units and the factor as they
    // were.
    if (!(unitsPerInch > 0)) {
        return;
    }
    units_ = unUser;
    unitsFactor_ = unitsPerInch;
}

int TBaseReport::InchesToDeviceX(double x) const {
    // Scale and zoom are both percentages, hence the 10000. The unprintable margin is taken off
    // after scaling, in device inches: with origin 0, scale and zoom 100, a margin of 0.25 and 300
    // dpi, 1 inch becomes 0.75 * 300 = 225 pixels, to which the device origin is added.
    return roundHalfEven(((x + originX_) * scaleX_ * zoom_ / 10000 - unprintableLeft_) * xdpi_) +
           deviceOriginX_;
}

int TBaseReport::InchesToDeviceY(double y) const {
    return roundHalfEven(((y + originY_) * scaleY_ * zoom_ / 10000 - unprintableTop_) * ydpi_) +
           deviceOriginY_;
}

TDeviceRect TBaseReport::UnitsToDevice(const TPageRect& rect) const {
    return {UnitsToDeviceX(rect.topLeft.x), UnitsToDeviceY(rect.topLeft.y),
            UnitsToDeviceX(rect.bottomRight.x), UnitsToDeviceY(rect.bottomRight.y)};
}

// --- Font ------------------------------------------------------------------------------------

void TBaseReport::SetFont(const TFontRecord& font) {
    font_ = font;
    font_.Name = font.Name.substr(0, kMaxFontNameLength);
    font_.Rotation = font.Rotation % 360;
    if (font_.Superscript && font_.Subscript) {
        font_.Subscript = false;
    }
    // Size is worked out anew from Height, so a Size in the record that disagrees with it is lost.
    SetFontHeight(font.Height);
}

void TBaseReport::SetFontName(std::string_view name) {
    font_.Name = std::string(name.substr(0, kMaxFontNameLength));
    FontChanged();
}

void TBaseReport::SetFontColor(std::int32_t color) {
    font_.Color = color;
    FontChanged();
}

void TBaseReport::SetFontPitch(TFontPitch pitch) {
    font_.Pitch = pitch;
    FontChanged();
}

void TBaseReport::SetFontCharset(std::uint8_t charSet) {
    font_.CharSet = charSet;
    FontChanged();
}

void TBaseReport::SetFontSize(double points) {
    SetFontHeight(points / 72);
}

void TBaseReport::SetFontHeight(double inches) {
    font_.Height = inches;
    font_.Size = inches * 72;
    FontChanged();
}

void TBaseReport::SetFontHeightAsDevice(double inches) {
    // Snaps the height to whole pixels, at least one: at 96 dpi and zoom 100, 0.14 inch is 13.44
    // pixels, so the font gets 13 pixels or about 0.1354 inch. Rounding is capped at 1 << 22,
    // which keeps the integer product with 100 on the next line inside int.
    const int pixels = std::max(1, roundHalfEven(inches * ydpi_ * zoom_ / 100));
    SetFontHeight(pixels * 100 / (ydpi_ * zoom_));
}

int TBaseReport::FontHeightPixels() const {
    return roundHalfEven(font_.Height * ydpi_ * zoom_ / 100);
}

void TBaseReport::SetFontBold(bool on) {
    font_.Bold = on;
    FontChanged();
}

void TBaseReport::SetFontItalic(bool on) {
    font_.Italic = on;
    FontChanged();
}

void TBaseReport::SetFontUnderline(bool on) {
    font_.Underline = on;
    FontChanged();
}

void TBaseReport::SetFontStrikeOut(bool on) {
    font_.StrikeOut = on;
    FontChanged();
}

void TBaseReport::SetFontSuperscript(bool on) {
    font_.Superscript = on;
    // Switching on clears the opposite flag; switching off leaves it alone.
    if (on) {
        font_.Subscript = false;
    }
    FontChanged();
}

void TBaseReport::SetFontSubscript(bool on) {
    font_.Subscript = on;
    if (on) {
        font_.Superscript = false;
    }
    FontChanged();
}

void TBaseReport::SetFontRotation(int degrees) {
    font_.Rotation = degrees % 360;
    FontChanged();
}

void TBaseReport::SetFontAlign(TFontAlign align) {
    font_.Align = align;
    FontChanged();
}

void TBaseReport::SetFontMetrics(double ascent, double descent, double internalLeading) {
    // Stores results of realising the font, not a request for another one, so FontChanged is not
    // called.
    font_.Ascent = ascent;
    font_.Descent = descent;
    font_.InternalLeading = internalLeading;
}

void TBaseReport::ApplyFontCodes(std::span<const TFontCode> codes) {
    // Codes take effect in order, each through the ordinary setter: P1 followed by S1 ends in
    // subscript alone.
    for (const TFontCode& code : codes) {
        switch (code.letter) {
        case 'B':
            SetFontBold(codeIsOn(code.value));
            break;
        case 'I':
            SetFontItalic(codeIsOn(code.value));
            break;
        case 'U':
            SetFontUnderline(codeIsOn(code.value));
            break;
        case 'K':
            SetFontStrikeOut(codeIsOn(code.value));
            break;
        case 'P':
            SetFontSuperscript(codeIsOn(code.value));
            break;
        case 'S':
            SetFontSubscript(codeIsOn(code.value));
            break;
        case 'C': {
            std::int32_t color = 0;
            if (parseNumber(code.value, color)) {
                SetFontColor(color);
            }
            break;
        }
        case 'H':
            if (!code.value.empty()) {
                switch (code.value.front()) {
                case 'D':
                    SetFontPitch(fpDefault);
                    break;
                case 'V':
                    SetFontPitch(fpVariable);
                    break;
                case 'F':
                    SetFontPitch(fpFixed);
                    break;
                default:
                    break;
                }
            }
            break;
        case 'N':
            SetFontName(code.value);
            break;
        case 'Z': {
            double points = 0;
            if (parseNumber(code.value, points)) {
                SetFontSize(points);
            }
            break;
        }
        case 'R':
        case 'r': {
            // Both letters return everything else to the record's defaults, styles, colour and
            // rotation included. R also sets Arial at 12 points, not the record's default of 10,
            // while r carries over the current name and height.
            TFontRecord reset;
            reset.Name = code.letter == 'R' ? std::string("Arial") : font_.Name;
            reset.Height = code.letter == 'R' ? 12.0 / 72 : font_.Height;
            SetFont(reset);
            break;
        }
        default:
            break; // 'J' and unknown letters change nothing
        }
    }
}

preview::TRPTextFont TBaseReport::TextFont() const {
    // Carries over what is handed to the device for measuring; colour, width, rotation, alignment
    // and sub- or superscript are left out.
    preview::TRPTextFont font;
    font.Name = font_.Name;
    font.CharSet = font_.CharSet;
    font.Bold = font_.Bold;
    font.Italic = font_.Italic;
    font.Underline = font_.Underline;
    font.StrikeOut = font_.StrikeOut;
    font.Pitch = font_.Pitch;
    font.Height = FontHeightPixels();
    return font;
}

// --- Text line -------------------------------------------------------------------------------

double TBaseReport::CurrentX() const {
    SettleTextAdvance();
    return currentX_;
}

void TBaseReport::SetCurrentX(double x) {
    pendingAdvance_.reset();
    currentX_ = x;
}

void TBaseReport::AdvancePastText(std::string_view text, double share) {
    // Measuring is put off, since a position that is set before it is read needs none. One advance
    // can be owed at a time, so the previous one is settled first. Font, device, scales and units
    // are captured as they are now, because later changes must not alter the width of text already
    // passed; the captured device has to exist until the advance is settled or dropped.
    SettleTextAdvance();
    pendingAdvance_ = PendingAdvance{.text = std::string(text),
                                     .font = TextFont(),
                                     .device = device_,
                                     .scaleX = scaleX_,
                                     .xdpi = xdpi_,
                                     .unitsFactor = unitsFactor_,
                                     .share = share,
                                     .zoomedScaleX = zoomedScaleX()};
}

void TBaseReport::SettleTextAdvance() const {
    if (!pendingAdvance_) {
        return;
    }
    const PendingAdvance& owed = *pendingAdvance_;
    const int pixels = std::max(0, owed.device->TextWidth(owed.text, owed.font));
    const double width = widthInReportUnits(pixels, owed.scaleX, owed.xdpi, owed.unitsFactor);
    // The share is the part of the width to move by: a width of 1 inch with share 0.5 and a zoomed
    // scale of 1 moves the position by 0.5.
    currentX_ += width * owed.share / owed.zoomedScaleX;
    pendingAdvance_.reset();
}

void TBaseReport::GotoXY(double x, double y) {
    pendingAdvance_.reset();
    currentX_ = x;
    lineY_ = y;
}

void TBaseReport::SetLineMetrics(double ascent, double descent, double height) {
    lineAscent_ = ascent;
    lineDescent_ = descent;
    lineHeight_ = height;
}

void TBaseReport::ResetLineMetrics() {
    // Relies on the font metrics already being filled in; with a fresh record's zeros the line has
    // no height.
    SetLineMetrics(font_.Ascent, font_.Descent,
                   font_.Ascent + font_.Descent + font_.InternalLeading);
}

void TBaseReport::OnlyPreview() {
    // Cleared first, so the choice replaces an earlier OnlyPrinter instead of adding to it.
    destinationFilter_.reset();
    destinationFilter_.set(rdPreview);
}

void TBaseReport::OnlyPrinter() {
    destinationFilter_.reset();
    destinationFilter_.set(rdPrinter);
}

void TBaseReport::AnyDestination() {
    destinationFilter_.set();
}

// --- Run -------------------------------------------------------------------------------------

void TBaseReport::CheckNotPrinting() const {
    if (printing_) {
        throw platform::EReportError(std::string(kMsgAlreadyPrinting));
    }
}

void TBaseReport::CheckPrinting() {
    if (!printing_) {
        throw platform::EReportError(std::string(kMsgNotPrinting));
    }
    if (aborted_) {
        // The run is closed before the exception leaves, and closing clears aborted_: the abort is
        // reported once, and a new BeginDoc is possible straight away.
        EndDoc();
        throw platform::EAbort();
    }
}

bool TBaseReport::BeginDrawing() {
    // Comes before the filter, so that an abort is noticed even on a skipped page or at a record
    // for another destination.
    CheckPrinting();
    return !pageSkipped_ && destinationFilter_.test(DestinationKind());
}

void TBaseReport::BeginDoc() {
    CheckNotPrinting();
    SetResolution(device_->XDPI(), device_->YDPI());
    aborted_ = false;
    pageSkipped_ = false;
    printing_ = true;
    fontChanged_ = true;
}

void TBaseReport::EndDoc() {
    printing_ = false;
    aborted_ = false;
    pageSkipped_ = false;
}

void TBaseReport::NewPage() {
    CheckPrinting();
}

void TBaseReport::CheckGraphicIndex(std::string_view operation, int index) {
    if (index < 1 || index > kMaxGraphicSlots) {
        throw platform::EReportError(std::string(operation) + ": Index must be between 1 and " +
                                     std::to_string(kMaxGraphicSlots));
    }
}

// --- Drawing operations: the base only checks ------------------------------------------------

void TBaseReport::Arc(double, double, double, double, double, double, double, double) {
    // The answer is ignored as there is nothing to draw, but the call still raises the run errors.
    BeginDrawing();
}

void TBaseReport::BrushCopy(const TPageRect&, const TGraphicRef&, const TPageRect&, std::int32_t) {
    BeginDrawing();
}

void TBaseReport::Chord(double, double, double, double, double, double, double, double) {
    BeginDrawing();
}

void TBaseReport::CopyRect(const TPageRect&, std::int32_t, const TPageRect&) {
    BeginDrawing();
}

void TBaseReport::Draw(double, double, const TGraphicRef&) {
    BeginDrawing();
}

void TBaseReport::DrawFocusRect(const TPageRect&) {
    BeginDrawing();
}

void TBaseReport::Ellipse(double, double, double, double) {
    BeginDrawing();
}

void TBaseReport::FillRect(const TPageRect&) {
    BeginDrawing();
}

void TBaseReport::FloodFill(double, double, std::int32_t, TFloodFillStyle) {
    BeginDrawing();
}

void TBaseReport::FrameRect(const TPageRect&) {
    BeginDrawing();
}

void TBaseReport::LineTo(double x, double y) {
    // A line left out for this destination leaves the pen where it was.
    if (BeginDrawing()) {
        penPosition_ = {x, y};
    }
}

void TBaseReport::MoveTo(double x, double y) {
    if (BeginDrawing()) {
        penPosition_ = {x, y};
    }
}

void TBaseReport::Pie(double, double, double, double, double, double, double, double) {
    BeginDrawing();
}

void TBaseReport::Polygon(std::span<const TPagePoint>) {
    BeginDrawing();
}

void TBaseReport::Polyline(std::span<const TPagePoint>) {
    BeginDrawing();
}

void TBaseReport::BitmapAtScale(const TGraphicRef&, double, double, double, double) {
    BeginDrawing();
}

void TBaseReport::BitmapInRect(const TGraphicRef&, double, double, double, double) {
    BeginDrawing();
}

void TBaseReport::DecodedImageInRect(std::span<const std::uint8_t>, std::string_view, double,
                                     double, double, double) {
    BeginDrawing();
}

void TBaseReport::Rectangle(double, double, double, double) {
    BeginDrawing();
}

void TBaseReport::RoundRect(double, double, double, double, double, double) {
    BeginDrawing();
}

void TBaseReport::ShadeBox(double, double, double, double) {
    BeginDrawing();
}

void TBaseReport::StretchDraw(const TPageRect&, const TGraphicRef&) {
    BeginDrawing();
}

void TBaseReport::TextRect(const TPageRect&, double, double, std::string_view) {
    BeginDrawing();
}

void TBaseReport::TextCentered(std::string_view, double) {
    BeginDrawing();
}

void TBaseReport::TextFromLeft(std::string_view, double) {
    BeginDrawing();
}

void TBaseReport::TextToRight(std::string_view, double) {
    BeginDrawing();
}

void TBaseReport::TextJustified(std::string_view, double, double) {
    BeginDrawing();
}

void TBaseReport::SendDeviceData(std::string_view data) {
    if (BeginDrawing()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
        device_->RawOut({bytes, data.size()});
    }
}

void TBaseReport::SendDeviceDataBlock(std::span<const std::uint8_t> data) {
    // Devices take raw data in pieces of a size their escape can carry.
    constexpr std::size_t kPiece = 4096;
    if (BeginDrawing()) {
        // 10000 bytes go out as 4096, 4096 and 1808; an empty block makes no call.
        for (std::size_t at = 0; at < data.size(); at += kPiece) {
            device_->RawOut(data.subspan(at, std::min(kPiece, data.size() - at)));
        }
    }
}

void TBaseReport::SelectBinByName(std::string_view name) {
    if (BeginDrawing()) {
        device_->SelectBinByName(name, false);
    }
}

void TBaseReport::RegisterGraphic(int index) {
    CheckGraphicIndex("RegisterGraphic", index);
}

void TBaseReport::ReuseGraphic(int index) {
    CheckGraphicIndex("ReuseGraphic", index);
}

void TBaseReport::UnregisterGraphic(int index) {
    CheckGraphicIndex("UnregisterGraphic", index);
}

// --- Text width ------------------------------------------------------------------------------

int TBaseReport::measureRun(std::string_view text) {
    return std::max(0, device_->TextWidth(text, TextFont()));
}

int TBaseReport::TextWidthPixels(std::string_view text) {
    // Without codes the text goes to the device whole, tabs included; the tab stops below apply to
    // texts with codes.
    if (!HasFontCodes(text)) {
        return measureRun(text);
    }
    // Runs are measured in the fonts their codes make; the caller's font stays as it was.
    const TFontRecord saved = font_;
    // At least 1, because it divides below.
    const int tabPixels = std::max(1, roundHalfEven(tabStep_ * xdpi_ * zoom_ / 100));
    int width = 0;
    for (const TFontCodeRun& run : SplitFontCodeRuns(text)) {
        ApplyFontCodes(run.codes);
        std::string_view rest = run.text;
        for (std::size_t tab = rest.find('\t'); tab != std::string_view::npos;
             tab = rest.find('\t')) {
            width += measureRun(rest.substr(0, tab));
            // Moves to the next stop beyond the current width: with stops 48 apart, 50 goes to 96,
            // and so does a width of exactly 48.
            width = (width / tabPixels + 1) * tabPixels;
            rest.remove_prefix(tab + 1);
        }
        width += measureRun(rest);
    }
    // Puts the record back as a whole and announces it, as the setters behind the codes announced
    // their changes.
    font_ = saved;
    FontChanged();
    return width;
}

double TBaseReport::TextWidth(std::string_view text) {
    return widthInReportUnits(TextWidthPixels(text), scaleX_, xdpi_, unitsFactor_);
}

// --- Variables -------------------------------------------------------------------------------

std::string TBaseReport::VariableReference(std::string_view name) {
    std::string token(kVariableTokenMarker);
    token.push_back(kVariableNameStart);
    token.append(name);
    token.push_back(kVariableNameEnd);
    return token;
}

void TBaseReport::SetVariable(std::string_view name, std::string_view value) {
    // Setting a name again replaces its value; a value over the limit is cut without an error.
    variables_.insert_or_assign(std::string(name),
                                std::string(value.substr(0, kMaxVariableValueLength)));
}

std::string TBaseReport::GetVariable(std::string_view name) const {
    // Looking up by string_view needs a map with a transparent comparison. An unknown name and a
    // variable set to empty text give the same answer.
    const auto found = variables_.find(name);
    return found != variables_.end() ? found->second : std::string();
}

} // namespace snapshot
