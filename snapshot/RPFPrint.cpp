#include "snapshot/RPFPrint.h"

#include "platform/core/Errors.h"
#include "platform/core/TextCodec.h"
#include "snapshot/FontFit.h"
#include "snapshot/StatusLine.h"
#include "snapshot/TokenExpansion.h"

#include <cmath>

namespace snapshot {

namespace {

// A Rect, an i32 surface number and a Rect: the payload of a copy from another surface, which
// a file cannot name and is passed over.
constexpr std::int64_t kCopyRectPayload = 36;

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

TFilePrinter::~TFilePrinter() {
    if (Printing()) {
        // This class's own ending: a derived class is already gone.
        TFilePrinter::EndDoc();
    }
}

void TFilePrinter::SetKeepDialogSettings(bool on) {
    CheckNotPrinting();
    keepDialogSettings_ = on;
}

// --- Run -------------------------------------------------------------------------------------

bool TFilePrinter::BeginRun() {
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
    if (!input_.BeginRun()) {
        return false;
    }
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
    return true;
}

void TFilePrinter::EndRun() {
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
    variables_.SetVariable(name, value);
}

std::string TFilePrinter::GetVariable(std::string_view name) const {
    return variables_.GetVariable(name);
}

std::string TFilePrinter::ExpandTokens(std::string_view text) const {
    return snapshot::ExpandTokens(text, variables_, run_);
}

std::string TFilePrinter::readText() {
    return ExpandTokens(input_.Reader().readString());
}

// --- Pages -----------------------------------------------------------------------------------

void TFilePrinter::GotoPage(std::uint16_t n) {
    CheckPrinting();
    input_.GotoPage(n);
    run_.currentPage = input_.PagePosition().pageNumber;
}

void TFilePrinter::updateStatus() {
    if (OnStatus) {
        OnStatus(FormatStatusLine(StatusFormat, run_));
    }
}

void TFilePrinter::PlayPage(std::uint16_t n) {
    GotoPage(n);
    updateStatus();
    TSnapshotReader& in = input_.Reader();
    for (std::uint8_t code = in.readU8(); code != opPageEnd; code = in.readU8()) {
        playRecord(code);
    }
    // The page's measuring surface may not outlive it.
    SettleTextAdvance();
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
    const preview::TRPTextFont font = TextFont();
    const TFitKey key{font, sampleWidth, XDPI(), YDPI(), Zoom()};
    auto known = fits_.find(key);
    if (known == fits_.end()) {
        const auto widthAt = [&](int pixels) {
            SetFontHeightAsDevice(pixels / pixelsPerInch);
            return TextWidthPixels(kFontSampleText) / XDPI() * 100 / Zoom();
        };
        // Widths are whole device pixels, and a face's outline advances may each round too.
        const double tolerance = kFitRoundingPixels / XDPI() * 100 / Zoom();
        const std::optional<int> fitted =
            FittedPixelHeight(font.Height, sampleWidth, tolerance, widthAt);
        if (fits_.size() >= kMaxRememberedFits) {
            fits_.clear();
        }
        known = fits_.emplace(key, fitted).first;
    }
    // Measuring changed the height; it ends at the fitted one, or as it was.
    if (known->second) {
        SetFontHeightAsDevice(*known->second / pixelsPerInch);
    } else {
        SetFontHeight(height);
    }
}

std::vector<TPagePoint> TFilePrinter::readPointList() {
    TSnapshotReader& in = input_.Reader();
    const std::int16_t n = in.readI16();
    if (n < 0) {
        throwUnexpectedCode();
    }
    const std::int64_t count = std::int64_t{n} + 1;
    // Checked before anything is allocated for the points.
    if (count * 8 > in.stream().remaining()) {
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

void TFilePrinter::applyFilterRecord(std::uint8_t code) {
    TDestinationFilter filter = DestinationFilter();
    filter.set(rdPreview, code != opOnlyPrinter);
    filter.set(rdPrinter, code != opOnlyPreview);
    SetDestinationFilter(filter);
}

void TFilePrinter::playRecord(std::uint8_t code) {
    TSnapshotReader& in = input_.Reader();
    switch (code) {
    case opArc:
    case opChord:
    case opPie: {
        const TPagePoint p1 = in.readPoint();
        const TPagePoint p2 = in.readPoint();
        const TPagePoint p3 = in.readPoint();
        const TPagePoint p4 = in.readPoint();
        if (code == opArc) {
            Arc(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
        } else if (code == opChord) {
            Chord(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
        } else {
            Pie(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
        }
        break;
    }
    case opBrushCopy: {
        const TGraphicRef bitmap = readGraphicRef();
        const TPageRect dest = in.readRect();
        const TPageRect source = in.readRect();
        BrushCopy(dest, bitmap, source, in.readI32());
        break;
    }
    case opCopyRect:
        in.skip(kCopyRectPayload);
        break;
    case opDraw: {
        const TGraphicRef graphic = readGraphicRef();
        const TPagePoint at = in.readPoint();
        Draw(at.x, at.y, graphic);
        break;
    }
    case opDrawFocusRect:
        DrawFocusRect(in.readRect());
        break;
    case opFillRect:
        FillRect(in.readRect());
        break;
    case opFrameRect:
        FrameRect(in.readRect());
        break;
    case opEllipse:
    case opRectangle:
    case opShadeBox: {
        const TPagePoint p1 = in.readPoint();
        const TPagePoint p2 = in.readPoint();
        if (code == opEllipse) {
            Ellipse(p1.x, p1.y, p2.x, p2.y);
        } else if (code == opRectangle) {
            Rectangle(p1.x, p1.y, p2.x, p2.y);
        } else {
            ShadeBox(p1.x, p1.y, p2.x, p2.y);
        }
        break;
    }
    case opFloodFill: {
        const TPagePoint at = in.readPoint();
        const std::int32_t color = in.readI32();
        const std::int32_t style = in.readI32();
        FloodFill(at.x, at.y, color, style == 1 ? fsBorder : fsSurface);
        break;
    }
    case opLineTo: {
        const TPagePoint at = in.readPoint();
        LineTo(at.x, at.y);
        break;
    }
    case opMoveTo: {
        const TPagePoint at = in.readPoint();
        MoveTo(at.x, at.y);
        break;
    }
    case opPolygon:
        Polygon(readPointList());
        break;
    case opPolyline:
        Polyline(readPointList());
        break;
    case opBitmapAtScale: {
        const TGraphicRef bitmap = readGraphicRef();
        const TPagePoint at = in.readPoint();
        const double factorX = in.readF32();
        const double factorY = in.readF32();
        BitmapAtScale(bitmap, at.x, at.y, factorX, factorY);
        break;
    }
    case opBitmapInRect: {
        const TGraphicRef bitmap = readGraphicRef();
        const TPageRect box = in.readRect();
        BitmapInRect(bitmap, box.topLeft.x, box.topLeft.y, box.bottomRight.x, box.bottomRight.y);
        break;
    }
    case opRoundRect: {
        const TPageRect box = in.readRect();
        const double cornerWidth = in.readF32();
        const double cornerHeight = in.readF32();
        RoundRect(box.topLeft.x, box.topLeft.y, box.bottomRight.x, box.bottomRight.y, cornerWidth,
                  cornerHeight);
        break;
    }
    case opStretchDraw: {
        const TGraphicRef graphic = readGraphicRef();
        StretchDraw(in.readRect(), graphic);
        break;
    }
    case opClippedText: {
        const TPageRect clip = in.readRect();
        const TPagePoint at = in.readPoint();
        TextRect(clip, at.x, at.y, readText());
        break;
    }
    case opTextCenter:
    case opTextLeft:
    case opTextRight: {
        SetLineY(in.readF32());
        const std::string text = readText();
        const double x = in.readF32();
        if (code == opTextCenter) {
            TextCentered(text, x);
        } else if (code == opTextLeft) {
            TextFromLeft(text, x);
        } else {
            TextToRight(text, x);
        }
        break;
    }
    case opTextBkMode:
        SetTextBKMode(in.readU8() == 0 ? bkTransparent : bkOpaque);
        break;
    case opBkColor:
        SetBkColor(in.readI32());
        break;
    case opScaleX:
    case opScaleY:
        in.readF32(); // the coordinates are already scaled
        break;
    case opDeviceData:
        SendDeviceData(readText());
        break;
    case opDeviceDataBlock: {
        const std::int32_t n = in.readI32();
        SendDeviceDataBlock(in.readBytes(n));
        break;
    }
    case opJustifiedTextOld:
    case opJustifiedText: {
        SetLineY(in.readF32());
        const std::string text = readText();
        const double x = in.readF32();
        const double width = in.readF32();
        TextJustified(text, x, width);
        break;
    }
    case opBitmapAndMode:
        SetBitmapAndMode(in.readU8() != 0);
        break;
    case opFrameMode: {
        const std::uint8_t mode = in.readU8();
        SetFrameMode(mode <= fmOutset ? static_cast<TFrameMode>(mode) : fmOutset);
        break;
    }
    case opEncodedImage: {
        const std::vector<std::uint8_t> data = in.readBytes(in.readI32());
        const std::string imageType = readText();
        const TPageRect box = in.readRect();
        DecodedImageInRect(data, imageType, box.topLeft.x, box.topLeft.y, box.bottomRight.x,
                           box.bottomRight.y);
        break;
    }
    case opVariable: {
        const std::string name = readText();
        SetVariable(name, in.readVariableValue());
        break;
    }
    case opBrushAll: {
        const std::int32_t color = in.readI32();
        const std::uint8_t style = in.readU8();
        const std::uint8_t hasBitmap = in.readU8();
        SetBrushBitmap({});
        SetBrushColor(color);
        SetBrushStyle(static_cast<TBrushStyle>(style));
        if (hasBitmap != 0) {
            SetBrushBitmap(TGraphicRef(gkBitmap, in.readGraphic().data));
        }
        break;
    }
    case opBrushColor:
        SetBrushBitmap({});
        SetBrushColor(in.readI32());
        break;
    case opBrushStyle:
        SetBrushStyle(static_cast<TBrushStyle>(in.readU8()));
        break;
    case opBrushBitmap:
        if (in.readU8() != 0) {
            // Only the reference flag of the kind byte counts: the block is a bitmap.
            SetBrushBitmap(TGraphicRef(gkBitmap, in.readGraphic().data));
        } else {
            SetBrushBitmap({});
        }
        break;
    case opFontAll: {
        const std::string name = readText();
        const std::int32_t color = in.readI32();
        const std::uint8_t pitch = in.readU8();
        const std::uint8_t charSet = in.version() >= kVersionFontCharset ? in.readU8() : 1;
        const double height = in.readF32();
        const bool bold = in.readU8() != 0;
        const bool italic = in.readU8() != 0;
        const bool underline = in.readU8() != 0;
        const bool strikeOut = in.readU8() != 0;
        SetFontName(name);
        SetFontColor(color);
        SetFontPitch(static_cast<TFontPitch>(pitch));
        SetFontCharset(charSet);
        SetFontHeightAsDevice(height);
        SetFontBold(bold);
        SetFontItalic(italic);
        SetFontUnderline(underline);
        SetFontStrikeOut(strikeOut);
        if (in.version() >= kVersionPageSizes) {
            SetFontRotation(in.readI16());
        }
        break;
    }
    case opFontName:
        SetFontName(readText());
        break;
    case opFontColor:
        SetFontColor(in.readI32());
        break;
    case opFontPitch:
        SetFontPitch(static_cast<TFontPitch>(in.readU8()));
        break;
    case opFontCharset:
        SetFontCharset(in.readU8());
        break;
    case opFontSize: {
        SetFontHeightAsDevice(in.readF32());
        if (in.version() >= kVersionPageSizes) {
            FitFontToSample(in.readF32());
        }
        break;
    }
    case opFontBold:
        SetFontBold(in.readU8() != 0);
        break;
    case opFontUnderline:
        SetFontUnderline(in.readU8() != 0);
        break;
    case opFontItalic:
        SetFontItalic(in.readU8() != 0);
        break;
    case opFontStrikeOut:
        SetFontStrikeOut(in.readU8() != 0);
        break;
    case opFontSuperscript:
        SetFontSuperscript(in.readU8() != 0);
        break;
    case opFontSubscript:
        SetFontSubscript(in.readU8() != 0);
        break;
    case opFontRotation:
        SetFontRotation(in.readI16());
        break;
    case opFontAlign: {
        const std::uint8_t align = in.readU8();
        SetFontAlign(align <= faBottom ? static_cast<TFontAlign>(align) : faBaseline);
        break;
    }
    case opPenAll: {
        SetPenColor(in.readI32());
        SetPenMode(static_cast<TPenMode>(in.readU8()));
        SetPenStyle(static_cast<TPenStyle>(in.readU8()));
        SetPenWidth(RoundToDevicePixels(XDPI() * in.readF32() * Zoom() / 100));
        break;
    }
    case opPenColor:
        SetPenColor(in.readI32());
        break;
    case opPenMode:
        SetPenMode(static_cast<TPenMode>(in.readU8()));
        break;
    case opPenStyle:
        SetPenStyle(static_cast<TPenStyle>(in.readU8()));
        break;
    case opPenWidth:
        SetPenWidth(RoundToDevicePixels(XDPI() * in.readF32() * Zoom() / 100));
        break;
    case opLineMetrics: {
        const double ascent = in.readF32();
        const double descent = in.readF32();
        const double height = in.readF32();
        SetLineMetrics(ascent, descent, height);
        break;
    }
    case opOnlyPreview:
    case opOnlyPrinter:
    case opAnyDestination:
        applyFilterRecord(code);
        break;
    case opNextOrientation: {
        const std::uint8_t orientation = in.readU8();
        pendingOrientation_ =
            orientation <= poDefault ? static_cast<TOrientation>(orientation) : poDefault;
        break;
    }
    case opSelectBin:
        SelectBinByName(readText());
        break;
    default:
        // The print loop skips the remaining pages of an aborted run.
        Abort();
        throwUnexpectedCode();
    }
}

} // namespace snapshot
