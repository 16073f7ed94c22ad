#include "snapshot/RPFPrint.h"

#include "platform/core/Errors.h"
#include "platform/core/TextCodec.h"
#include "snapshot/FontFit.h"
#include "snapshot/StatusLine.h"
#include "snapshot/TokenExpansion.h"

#include <array>
#include <cmath>

namespace snapshot {

namespace {

// The payload of a copy from another surface, which a file cannot name and is passed over.
constexpr TLayoutFields kCopyRectFields = recordFields(opCopyRect, kCurrentVersion);
constexpr std::int64_t kCopyRectPayload = fixedPayloadSize(kCopyRectFields.view());
static_assert(kCopyRectPayload == 36);

// Fits remembered in a run before the memory starts again (a run has a few dozen).
constexpr std::size_t kMaxRememberedFits = 4096;
// How many device pixels a measured sample may lie from a width in exact proportion to the
// font's height: the text's rounding to whole pixels and its glyphs' advances rounded to
// 1/64 pixel.
constexpr double kFitRoundingPixels = 2;

} // namespace

TFilePrinter::TFilePrinter()
    : StatusFormat(kDefaultStatusFormat) {
    SetLineBuffering(false);
    input_.expandHeaderTexts = [this](TSnapshotHeader& header) {
        // The title may ask for the page count, as a page's texts do.
        run_.pageCount = static_cast<std::uint16_t>(header.pageCount);
        header.Title = ExpandTokens(header.Title);
        header.printer.outputFile = ExpandTokens(header.printer.outputFile);
    };
}

// A run still active when the printer is destroyed is ended here, canvas first and then input.
TFilePrinter::~TFilePrinter() {
    if (Printing()) {
        // This class's own ending: a derived class is already gone.
        TFilePrinter::EndDoc();
    }
}

void TFilePrinter::SetKeepDialogSettings(bool on) {
    // BeginRun reads the setting once, when it hands over the header's printer settings, so a
    // change during a run would come too late to count.
    CheckNotPrinting();
    keepDialogSettings_ = on;
}

// --- Run -------------------------------------------------------------------------------------

void TFilePrinter::BeginRun() {
    CheckNotPrinting();
    run_.startTime = platform::currentLocalDateTime();
    run_.currentPage = 0;
    // Texts name the device the run draws on: the printer the job goes to, the screen, or
    // whatever a host made its device; the header's title may do so too. Devices name
    // themselves in UTF-8, texts are ANSI.
    run_.deviceName = platform::utf8ToAnsi(Device().DeviceName());
    run_.deviceDriver = platform::utf8ToAnsi(Device().DriverName());
    run_.devicePort = platform::utf8ToAnsi(Device().PortName());
    // The header's page count is taken as the header is read.
    input_.BeginRun();
    const TSnapshotHeader& header = input_.SnapshotHeader();
    fits_.clear();
    try {
        TCanvasReport::BeginDoc();
        if (header.orientation != poDefault) {
            SetOrientation(static_cast<TOrientation>(header.orientation));
            Device().SetOrientation(header.orientation);
        }
        ApplyHeaderPrinterSettings(header.printer, keepDialogSettings_);
    } catch (...) {
        EndDoc();
        throw;
    }
    pendingOrientation_ = poDefault;
}

void TFilePrinter::EndRun() {
    // With a run active, input_.EndRun is reached twice, once inside EndDoc and once below, so it
    // has to bear being repeated.
    if (Printing()) {
        EndDoc();
    }
    input_.EndRun();
}

void TFilePrinter::EndDoc() {
    TCanvasReport::EndDoc();
    input_.EndRun();
}

void TFilePrinter::ApplyHeaderPrinterSettings(const TSnapshotPrinterSettings& /*settings*/,
                                              bool /*keepDialogSettings*/) {
    // Neither the screen nor the neutral device takes printer settings.
}

// --- Variables and tokens --------------------------------------------------------------------

void TFilePrinter::SetVariable(std::string_view name, std::string_view value) {
    // BeginRun does not empty the table. Values a host sets beforehand are there for the first
    // page, and values set by records last into later pages and later runs.
    variables_.SetVariable(name, value);
}

std::string TFilePrinter::GetVariable(std::string_view name) const {
    return variables_.GetVariable(name);
}

std::string TFilePrinter::ExpandTokens(std::string_view text) const {
    // The namespace must be named: inside the class, plain ExpandTokens finds this member and
    // hides the free function.
    return snapshot::ExpandTokens(text, variables_, run_);
}

std::string TFilePrinter::readText() {
    // Tokens are replaced at the moment the string is read, with the variables as the records
    // played so far have left them. A variable record further on in the page does not change this
    // text.
    return ExpandTokens(input_.Reader().readString());
}

// --- Pages -----------------------------------------------------------------------------------

void TFilePrinter::GotoPage(std::uint16_t n) {
    CheckPrinting();
    input_.GotoPage(n);
    // Taken from the place the input has reached rather than from `n`, so that texts and status
    // name the page that is really being played.
    run_.currentPage = input_.PagePosition().pageNumber;
}

void TFilePrinter::updateStatus() {
    if (OnStatus) {
        OnStatus(FormatStatusLine(StatusFormat, run_));
    }
}

void TFilePrinter::PlayPage(std::uint16_t n) {
    GotoPage(n);
    // Has to follow GotoPage, which puts the new page number into run_ for the status text.
    updateStatus();
    TSnapshotReader& in = input_.Reader();
    // Records carry no length, so the loop relies on playRecord reading each payload to its last
    // byte. One byte too few or too many, and data would be taken for the next record code.
    for (std::uint8_t code = in.readU8(); code != opPageEnd; code = in.readU8()) {
        playRecord(code);
    }
    // The page's measuring surface may not outlive it.
    SettleTextAdvance();
    // The record asks for the orientation of the next page, so it waits until this page is drawn.
    // Clearing it makes the request count once.
    if (pendingOrientation_ != poDefault) {
        SetOrientation(pendingOrientation_);
        Device().SetOrientation(pendingOrientation_);
        pendingOrientation_ = poDefault;
    }
}

void TFilePrinter::FitFontToSample(double sampleWidth) {
    // The writer measured the sample on its own device; the same font may run wider here, so
    // it is made smaller a device pixel at a time until the sample fits. Every page repeats
    // the same fonts and samples, so each fit is worked out once per run.
    const double pixelsPerInch = YDPI() * Zoom() / 100;
    const double height = Font().Height;
    // A copy, taken before measuring starts to change the height; the key has to describe the font
    // as the record set it.
    const preview::TRPTextFont font = TextFont();
    const TFitKey key{font, sampleWidth, XDPI(), YDPI(), Zoom()};
    auto known = fits_.find(key);
    if (known == fits_.end()) {
        // Sets the font to the tried height and leaves it there, then gives the sample's width in
        // inches of the unzoomed page. At 300 dots per inch and zoom 50, a width of 450 pixels is
        // 450 / 300 * 100 / 50 = 3 inches.
        const auto widthAt = [&](int pixels) {
            SetFontHeightAsDevice(pixels / pixelsPerInch);
            return TextWidthPixels(kFontSampleText) / XDPI() * 100 / Zoom();
        };
        // Widths are whole device pixels, and a face's outline advances may each round too.
        const double tolerance = kFitRoundingPixels / XDPI() * 100 / Zoom();
        // With the figures above the tolerance is 2 / 300 * 100 / 50, about 0.013 inch. An empty
        // result is remembered like any other, so a font without a fit is not measured again on
        // every page.
        const std::optional<int> fitted =
            FittedPixelHeight(font.Height, sampleWidth, tolerance, widthAt);
        if (fits_.size() >= kMaxRememberedFits) {
            // Clearing ends all iterators into the map; `known` is set afresh from the new entry
            // below.
            fits_.clear();
        }
        known = fits_.emplace(key, fitted).first;
    }
    // Measuring changed the height; it ends at the fitted one, or as it was.
    if (known->second) {
        // Also the whole path of a remembered fit: the height is set without any measuring.
        SetFontHeightAsDevice(*known->second / pixelsPerInch);
    } else {
        SetFontHeight(height);
    }
}

std::vector<TPagePoint> TFilePrinter::readPointList() {
    TSnapshotReader& in = input_.Reader();
    const std::int16_t n = in.readI16();
    // The field counts the points after the first: 3 means four points and 0 means one, so a
    // negative number cannot belong to a list.
    if (n < 0) {
        throwUnexpectedCode();
    }
    // Widened first, because the largest field value, 32767, stands for 32768 points, more than 16
    // bits with a sign can hold.
    const std::int64_t count = std::int64_t{n} + 1;
    // Checked before anything is allocated for the points.
    if (count * 8 > in.stream().remaining()) {
        // A point takes 8 bytes, so four points need 32 bytes still in the stream. A false count
        // ends here instead of reserving memory for points that do not exist.
        throw platform::EReadError();
    }
    std::vector<TPagePoint> points;
    points.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        points.push_back(in.readPoint());
    }
    return points;
}

TGraphicRef TFilePrinter::readGraphicRef() {
    return TGraphicRef(input_.Reader().readGraphic());
}

// --- Records ---------------------------------------------------------------------------------

void TFilePrinter::playRecord(std::uint8_t code) {
    using Handler = void (TFilePrinter::*)();
    static constexpr std::array<Handler, 256> kHandlers = [] {
        std::array<Handler, 256> handlers{};
#define VALMOR_SNAPSHOT_RECORD_HANDLER(code, name, layout)                                         \
    handlers[code] = &TFilePrinter::play##name;
        VALMOR_SNAPSHOT_PAGE_RECORDS(VALMOR_SNAPSHOT_RECORD_HANDLER)
#undef VALMOR_SNAPSHOT_RECORD_HANDLER
        return handlers;
    }();
    const Handler handler = kHandlers[code];
    if (handler == nullptr) {
        // The print loop skips the remaining pages of an aborted run.
        Abort();
        throwUnexpectedCode();
    }
    (this->*handler)();
}

TSnapshotReader& TFilePrinter::reader() {
    return input_.Reader();
}

bool TFilePrinter::readFlag() {
    return reader().readU8() != 0;
}

// The handlers whose whole work is one call, one line each: `VALMOR_SNAPSHOT_PLAY_AS(name,
// call)` defines the handler of record `name` as that call.
#define VALMOR_SNAPSHOT_PLAY_AS(name, ...)                                                         \
    void TFilePrinter::play##name() {                                                              \
        __VA_ARGS__;                                                                               \
    }

// --- Shapes and pictures ---------------------------------------------------------------------

// Bounding box and the two radial points.
void TFilePrinter::playRadialShape(RadialShape shape) {
    TSnapshotReader& in = reader();
    const TPagePoint p1 = in.readPoint();
    const TPagePoint p2 = in.readPoint();
    const TPagePoint p3 = in.readPoint();
    const TPagePoint p4 = in.readPoint();
    (this->*shape)(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
}

// Two opposite corners.
void TFilePrinter::playBoxShape(BoxShape shape) {
    TSnapshotReader& in = reader();
    const TPagePoint p1 = in.readPoint();
    const TPagePoint p2 = in.readPoint();
    (this->*shape)(p1.x, p1.y, p2.x, p2.y);
}

void TFilePrinter::playAtPoint(PointOperation operation) {
    const TPagePoint at = reader().readPoint();
    (this->*operation)(at.x, at.y);
}

VALMOR_SNAPSHOT_PLAY_AS(Arc, playRadialShape(&TFilePrinter::Arc))
VALMOR_SNAPSHOT_PLAY_AS(Chord, playRadialShape(&TFilePrinter::Chord))
VALMOR_SNAPSHOT_PLAY_AS(Pie, playRadialShape(&TFilePrinter::Pie))
VALMOR_SNAPSHOT_PLAY_AS(Ellipse, playBoxShape(&TFilePrinter::Ellipse))
VALMOR_SNAPSHOT_PLAY_AS(Rectangle, playBoxShape(&TFilePrinter::Rectangle))
VALMOR_SNAPSHOT_PLAY_AS(ShadeBox, playBoxShape(&TFilePrinter::ShadeBox))
VALMOR_SNAPSHOT_PLAY_AS(LineTo, playAtPoint(&TFilePrinter::LineTo))
VALMOR_SNAPSHOT_PLAY_AS(MoveTo, playAtPoint(&TFilePrinter::MoveTo))
VALMOR_SNAPSHOT_PLAY_AS(DrawFocusRect, DrawFocusRect(reader().readRect()))
VALMOR_SNAPSHOT_PLAY_AS(FillRect, FillRect(reader().readRect()))
VALMOR_SNAPSHOT_PLAY_AS(FrameRect, FrameRect(reader().readRect()))
VALMOR_SNAPSHOT_PLAY_AS(Polygon, Polygon(readPointList()))
VALMOR_SNAPSHOT_PLAY_AS(Polyline, Polyline(readPointList()))
// A copy from another drawing surface names the surface by a number a file cannot resolve.
VALMOR_SNAPSHOT_PLAY_AS(CopyRect, reader().skip(kCopyRectPayload))

void TFilePrinter::playBrushCopy() {
    TSnapshotReader& in = reader();
    const TGraphicRef bitmap = readGraphicRef();
    const TPageRect dest = in.readRect();
    const TPageRect source = in.readRect();
    BrushCopy(dest, bitmap, source, in.readI32());
}

void TFilePrinter::playDraw() {
    const TGraphicRef graphic = readGraphicRef();
    const TPagePoint at = reader().readPoint();
    Draw(at.x, at.y, graphic);
}

void TFilePrinter::playFloodFill() {
    TSnapshotReader& in = reader();
    const TPagePoint at = in.readPoint();
    const std::int32_t color = in.readI32();
    const std::int32_t style = in.readI32();
    FloodFill(at.x, at.y, color, fieldEnum<TFloodFillStyle>(style));
}

void TFilePrinter::playBitmapAtScale() {
    TSnapshotReader& in = reader();
    const TGraphicRef bitmap = readGraphicRef();
    const TPagePoint at = in.readPoint();
    const double factorX = in.readF32();
    const double factorY = in.readF32();
    BitmapAtScale(bitmap, at.x, at.y, factorX, factorY);
}

void TFilePrinter::playBitmapInRect() {
    const TGraphicRef bitmap = readGraphicRef();
    const TPageRect box = reader().readRect();
    BitmapInRect(bitmap, box.topLeft.x, box.topLeft.y, box.bottomRight.x, box.bottomRight.y);
}

void TFilePrinter::playRoundRect() {
    TSnapshotReader& in = reader();
    const TPageRect box = in.readRect();
    const double cornerWidth = in.readF32();
    const double cornerHeight = in.readF32();
    RoundRect(box.topLeft.x, box.topLeft.y, box.bottomRight.x, box.bottomRight.y, cornerWidth,
              cornerHeight);
}

void TFilePrinter::playStretchDraw() {
    const TGraphicRef graphic = readGraphicRef();
    StretchDraw(reader().readRect(), graphic);
}

void TFilePrinter::playEncodedImage() {
    TSnapshotReader& in = reader();
    const std::vector<std::uint8_t> data = in.readBytes(in.readI32());
    const std::string imageType = readText();
    const TPageRect box = in.readRect();
    DecodedImageInRect(data, imageType, box.topLeft.x, box.topLeft.y, box.bottomRight.x,
                       box.bottomRight.y);
}

// --- Text and device data --------------------------------------------------------------------

void TFilePrinter::playClippedText() {
    TSnapshotReader& in = reader();
    const TPageRect clip = in.readRect();
    const TPagePoint at = in.readPoint();
    TextRect(clip, at.x, at.y, readText());
}

// The line comes first and is taken before the text is read.
void TFilePrinter::playAlignedText(AlignedText draw) {
    TSnapshotReader& in = reader();
    SetLineY(in.readF32());
    const std::string text = readText();
    const double x = in.readF32();
    (this->*draw)(text, x);
}

void TFilePrinter::playJustifiedText() {
    TSnapshotReader& in = reader();
    SetLineY(in.readF32());
    const std::string text = readText();
    const double x = in.readF32();
    const double width = in.readF32();
    TextJustified(text, x, width);
}

void TFilePrinter::playDeviceDataBlock() {
    TSnapshotReader& in = reader();
    const std::int32_t n = in.readI32();
    SendDeviceDataBlock(in.readBytes(n));
}

void TFilePrinter::playVariable() {
    const std::string name = readText();
    SetVariable(name, reader().readVariableValue());
}

VALMOR_SNAPSHOT_PLAY_AS(TextCenter, playAlignedText(&TFilePrinter::TextCentered))
VALMOR_SNAPSHOT_PLAY_AS(TextLeft, playAlignedText(&TFilePrinter::TextFromLeft))
VALMOR_SNAPSHOT_PLAY_AS(TextRight, playAlignedText(&TFilePrinter::TextToRight))
// The old justified record is read and drawn like the current one.
VALMOR_SNAPSHOT_PLAY_AS(JustifiedTextOld, playJustifiedText())
VALMOR_SNAPSHOT_PLAY_AS(DeviceData, SendDeviceData(readText()))
VALMOR_SNAPSHOT_PLAY_AS(SelectBin, SelectBinByName(readText()))

// --- Brush -----------------------------------------------------------------------------------

// Only the reference flag of the kind byte counts: a brush's block is a bitmap.
void TFilePrinter::readBrushBitmap() {
    SetBrushBitmap(TGraphicRef(gkBitmap, reader().readGraphic().data));
}

void TFilePrinter::playBrushAll() {
    TSnapshotReader& in = reader();
    const std::int32_t color = in.readI32();
    const std::uint8_t style = in.readU8();
    const std::uint8_t hasBitmap = in.readU8();
    SetBrushBitmap({});
    SetBrushColor(color);
    SetBrushStyle(fieldEnum<TBrushStyle>(style));
    if (hasBitmap != 0) {
        readBrushBitmap();
    }
}

void TFilePrinter::playBrushColor() {
    SetBrushBitmap({});
    SetBrushColor(reader().readI32());
}

void TFilePrinter::playBrushBitmap() {
    if (readFlag()) {
        readBrushBitmap();
    } else {
        SetBrushBitmap({});
    }
}

VALMOR_SNAPSHOT_PLAY_AS(BrushStyle, SetBrushStyle(fieldEnum<TBrushStyle>(reader().readU8())))

// --- Font ------------------------------------------------------------------------------------

void TFilePrinter::playFontAll() {
    TSnapshotReader& in = reader();
    const std::string name = readText();
    const std::int32_t color = in.readI32();
    const std::uint8_t pitch = in.readU8();
    const std::uint8_t charSet = in.version() >= kVersionFontCharset ? in.readU8() : 1;
    const double height = in.readF32();
    const bool bold = readFlag();
    const bool italic = readFlag();
    const bool underline = readFlag();
    const bool strikeOut = readFlag();
    SetFontName(name);
    SetFontColor(color);
    SetFontPitch(fieldEnum<TFontPitch>(pitch));
    SetFontCharset(charSet);
    SetFontHeightAsDevice(height);
    SetFontBold(bold);
    SetFontItalic(italic);
    SetFontUnderline(underline);
    SetFontStrikeOut(strikeOut);
    if (in.version() >= kVersionPageSizes) {
        SetFontRotation(in.readI16());
    }
}

void TFilePrinter::playFontSize() {
    TSnapshotReader& in = reader();
    SetFontHeightAsDevice(in.readF32());
    if (in.version() >= kVersionPageSizes) {
        FitFontToSample(in.readF32());
    }
}

VALMOR_SNAPSHOT_PLAY_AS(FontName, SetFontName(readText()))
VALMOR_SNAPSHOT_PLAY_AS(FontColor, SetFontColor(reader().readI32()))
VALMOR_SNAPSHOT_PLAY_AS(FontPitch, SetFontPitch(fieldEnum<TFontPitch>(reader().readU8())))
VALMOR_SNAPSHOT_PLAY_AS(FontCharset, SetFontCharset(reader().readU8()))
VALMOR_SNAPSHOT_PLAY_AS(FontBold, SetFontBold(readFlag()))
VALMOR_SNAPSHOT_PLAY_AS(FontUnderline, SetFontUnderline(readFlag()))
VALMOR_SNAPSHOT_PLAY_AS(FontItalic, SetFontItalic(readFlag()))
VALMOR_SNAPSHOT_PLAY_AS(FontStrikeOut, SetFontStrikeOut(readFlag()))
VALMOR_SNAPSHOT_PLAY_AS(FontSuperscript, SetFontSuperscript(readFlag()))
VALMOR_SNAPSHOT_PLAY_AS(FontSubscript, SetFontSubscript(readFlag()))
VALMOR_SNAPSHOT_PLAY_AS(FontRotation, SetFontRotation(reader().readI16()))
VALMOR_SNAPSHOT_PLAY_AS(FontAlign, SetFontAlign(fieldEnum<TFontAlign>(reader().readU8())))

// --- Pen -------------------------------------------------------------------------------------

// A width in inches, in device pixels at the current geometry.
void TFilePrinter::readPenWidth() {
    SetPenWidth(RoundToDevicePixels(XDPI() * reader().readF32() * Zoom() / 100));
}

void TFilePrinter::playPenAll() {
    TSnapshotReader& in = reader();
    SetPenColor(in.readI32());
    SetPenMode(fieldEnum<TPenMode>(in.readU8()));
    SetPenStyle(fieldEnum<TPenStyle>(in.readU8()));
    readPenWidth();
}

VALMOR_SNAPSHOT_PLAY_AS(PenColor, SetPenColor(reader().readI32()))
VALMOR_SNAPSHOT_PLAY_AS(PenMode, SetPenMode(fieldEnum<TPenMode>(reader().readU8())))
VALMOR_SNAPSHOT_PLAY_AS(PenStyle, SetPenStyle(fieldEnum<TPenStyle>(reader().readU8())))
VALMOR_SNAPSHOT_PLAY_AS(PenWidth, readPenWidth())

// --- Page state ------------------------------------------------------------------------------

void TFilePrinter::playLineMetrics() {
    TSnapshotReader& in = reader();
    const double ascent = in.readF32();
    const double descent = in.readF32();
    const double height = in.readF32();
    SetLineMetrics(ascent, descent, height);
}

// The destination filter: each record opens one destination or both, and leaves the
// destinations that are neither printer nor preview as they are.
void TFilePrinter::setFilter(bool preview, bool printer) {
    TDestinationFilter filter = DestinationFilter();
    filter.set(rdPreview, preview);
    filter.set(rdPrinter, printer);
    SetDestinationFilter(filter);
}

VALMOR_SNAPSHOT_PLAY_AS(TextBkMode, SetTextBKMode(fieldEnum<TBKMode>(reader().readU8())))
VALMOR_SNAPSHOT_PLAY_AS(BkColor, SetBkColor(reader().readI32()))
// The coordinates are already scaled; the scale is informational.
VALMOR_SNAPSHOT_PLAY_AS(ScaleX, reader().readF32())
VALMOR_SNAPSHOT_PLAY_AS(ScaleY, reader().readF32())
VALMOR_SNAPSHOT_PLAY_AS(BitmapAndMode, SetBitmapAndMode(readFlag()))
VALMOR_SNAPSHOT_PLAY_AS(FrameMode, SetFrameMode(fieldEnum<TFrameMode>(reader().readU8())))
VALMOR_SNAPSHOT_PLAY_AS(OnlyPreview, setFilter(true, false))
VALMOR_SNAPSHOT_PLAY_AS(OnlyPrinter, setFilter(false, true))
VALMOR_SNAPSHOT_PLAY_AS(AnyDestination, setFilter(true, true))
// Applied once the page has been played.
VALMOR_SNAPSHOT_PLAY_AS(NextOrientation,
                        pendingOrientation_ = fieldEnum<TOrientation>(reader().readU8()))

#undef VALMOR_SNAPSHOT_PLAY_AS

} // namespace snapshot
