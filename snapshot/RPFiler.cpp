/*
 * Records a report as a snapshot: drawing calls become records of a code and a payload in inches,
 * which a reader can replay page by page. BeginDoc writes the header and starts the first page,
 * NewPage closes one page and starts the next, and EndDoc fills in the page count and delivers the
 * output. Each written page opens with a dump of the main drawing state; after that flushState
 * writes only what differs from `written_`, the record of what a reader already knows. Offsets of
 * pages, graphics and variables are kept during the run, so that later records can link to them
 * and earlier bytes can be patched.
 */
#include "snapshot/RPFiler.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace snapshot {

namespace {

// Lines closer than this lie on the same line, and ends closer than this touch.
constexpr double kLineTolerance = 0.0001;

// A placeholder's slot: the link and the bytes a value may fill later.
constexpr int kPlaceholderSlot = kMaxVariableSlot;
// A redeclaration holds no value, just a 4-byte link.
constexpr int kRedeclarationSlot = 4;

// Links in the file are signed 32-bit numbers, so offsets up to 2147483647 can be linked to.
std::int32_t offset32(std::int64_t offset) {
    return static_cast<std::int32_t>(offset);
}

// Compares two values as the file would store them. A difference that is lost in 32 bits, such as
// 0.1 against 0.1 plus 1e-12, would give a record that changes nothing.
bool sameF32(double a, double b) {
    return static_cast<float>(a) == static_cast<float>(b);
}

// Callers check a text before they write the record's code, so that a refused text does not leave
// half a record in the output.
void requireStorable(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(kMaxStringLength)) {
        throw platform::EReportError("Text too long for the snapshot format");
    }
}

} // namespace

/// The state as the current page's records have set it for a reader.
struct TReportFiler::TWrittenState {
    // From here to bkColor the members are written in full at every page start, whatever they
    // hold.
    TBrushState brush;
    TFontRecord font;
    TPenState pen;
    double scaleX = 100;
    double scaleY = 100;
    TBKMode bkMode = bkTransparent;
    std::int32_t bkColor = 0xFFFFFF;
    // Not part of a page's opening state: they carry over from page to page.
    bool bitmapAndMode = false;
    // Since the page dump leaves these out, their initial values must be the ones a reader starts
    // with: a report that stays at fmInset gets no frame mode record at all.
    TFrameMode frameMode = fmInset;
    double lineAscent = 0;
    double lineDescent = 0;
    double lineHeight = 0;
};

// A horizontal or vertical line held back until the page ends, in file coordinates and with the
// pen that was current when it was drawn.
struct TReportFiler::TBufferedLine {
    bool vertical = false;
    /// The coordinate the line keeps (Y of a horizontal line, X of a vertical one).
    double at = 0;
    // The span along the line, smaller end first: a line drawn from 5 back to 2 is kept as 2 to 5.
    // Merging relies on this.
    double from = 0;
    double to = 0;
    TPenState pen;
    // The line's place among the page's buffered lines; a merged line takes the smallest of its
    // members.
    std::size_t order = 0;
};

/// What the file knows of each variable, in the order the variables became known.
struct TReportFiler::TVariableSlots {
    // Both offsets point at the slot size byte that follows the variable's name, not at the start
    // of the record.
    struct Slot {
        std::string name;
        /// Offset of the latest direct value, 0 when none was written.
        std::int64_t direct = 0;
        /// Offset of a placeholder waiting for the value, 0 when none.
        std::int64_t placeholder = 0;
        /// Set while no page was written: the value still has to reach the file.
        bool unwritten = false;
    };
    // Names are found by a search from the front, and compared byte by byte.
    std::vector<Slot> slots;

    Slot* find(std::string_view name) {
        const auto found =
            std::ranges::find_if(slots, [&](const Slot& slot) { return slot.name == name; });
        return found != slots.end() ? &*found : nullptr;
    }
    // Gives the slot of `name`, adding an empty one for a new name. The reference holds only until
    // another name is added, since push_back may move the slots.
    Slot& get(std::string_view name) {
        if (Slot* slot = find(name)) {
            return *slot;
        }
        slots.push_back({std::string(name), 0, 0, false});
        return slots.back();
    }
};

TReportFiler::TReportFiler()
    : title_(kDefaultTitle)
    , written_(std::make_unique<TWrittenState>())
    , variableSlots_(std::make_unique<TVariableSlots>()) {}

// Defined here because unique_ptr can delete the two nested types only where they are complete.
TReportFiler::~TReportFiler() = default;

TReportFiler::TWrittenState& TReportFiler::written() {
    return *written_;
}

// --- Settings --------------------------------------------------------------------------------

void TReportFiler::SetStream(platform::TStream* stream) {
    CheckNotPrinting();
    userStream_ = stream;
    // Stream and file name exclude each other, and the one set last is used. A null stream leaves
    // the file name as it is. The stream stays the caller's and is not freed here.
    if (stream != nullptr) {
        fileName_.reset();
    }
}

void TReportFiler::SetFileName(std::filesystem::path path) {
    CheckNotPrinting();
    fileName_ = std::move(path);
    userStream_ = nullptr;
}

void TReportFiler::SetTitle(std::string title) {
    CheckNotPrinting();
    title_ = std::move(title);
}

// Both ends are included and count the report's own pages. A range of 2 to 3 in a report of five
// pages gives a file with two pages, numbered 1 and 2. A first page above the last selects
// nothing.
void TReportFiler::SetPageRange(int first, int last) {
    CheckNotPrinting();
    firstPage_ = first;
    lastPage_ = last;
}

void TReportFiler::SetAccuracyMethod(TAccuracyMethod method) {
    // May change during a run, as every text looks it up when it is written.
    accuracyMethod_ = method;
}

void TReportFiler::SetPrinterSettings(TSnapshotPrinterSettings settings) {
    CheckNotPrinting();
    printerSettings_ = std::move(settings);
}

void TReportFiler::SetPageSize(double width, double height) {
    // Allowed during a run: the new size goes into the next page's start record, while the header
    // keeps the size that was set at BeginDoc.
    pageWidth_ = width;
    pageHeight_ = height;
}

// --- Coordinates -----------------------------------------------------------------------------

double TReportFiler::fileX(double x) const {
    // The origin is added after the change to inches and is scaled with the rest. With 25.4 units
    // to the inch, an origin of 0.5 and scale 200, x = 25.4 becomes (1 + 0.5) * 200 / 100 = 3. As
    // scaling is done here, a reader must not apply the scale records again.
    return (x / UnitsFactor() + OriginX()) * ScaleX() / 100;
}

double TReportFiler::fileY(double y) const {
    return (y / UnitsFactor() + OriginY()) * ScaleY() / 100;
}

TPagePoint TReportFiler::filePoint(double x, double y) const {
    return {fileX(x), fileY(y)};
}

TPageRect TReportFiler::fileRect(const TPageRect& rect) const {
    return {filePoint(rect.topLeft.x, rect.topLeft.y),
            filePoint(rect.bottomRight.x, rect.bottomRight.y)};
}

double TReportFiler::fileWidth(double width) const {
    // A length, so the origin stays out of it: 25.4 units at 25.4 to the inch and scale 200 give
    // 2.
    return width / UnitsFactor() * ScaleX() / 100;
}

// --- Run -------------------------------------------------------------------------------------

void TReportFiler::BeginDoc() {
    CheckNotPrinting();
    // Both texts go into the header, so they are checked before the output is touched or the run
    // begins.
    requireStorable(title_);
    requireStorable(printerSettings_.outputFile);
    if (userStream_ != nullptr) {
        out_ = userStream_;
        // Emptied so that the bytes of a longer, older snapshot do not stay behind the new one.
        if (auto* memory = dynamic_cast<platform::TMemoryStream*>(out_)) {
            memory->clear();
        }
        out_->seek(0);
    } else {
        // Without a stream the snapshot is built in memory, where links and counts can be patched
        // by going back. The file itself is created only at the end, in finishOutput.
        fileBuffer_ = std::make_unique<platform::TMemoryStream>();
        out_ = fileBuffer_.get();
    }
    TBaseReport::BeginDoc();
    writer_.emplace(*out_, kCurrentVersion);

    *written_ = TWrittenState{};
    lines_.clear();
    // Offsets from an earlier run point into another output. 0 means that a slot has no graphic in
    // this file.
    graphicSlots_.fill(0);
    lastGraphicAt_ = 0;
    reuseSlot_ = 0;
    pageNumber_ = 0;
    pagesWritten_ = 0;
    lastPageAt_ = 0;
    pageOpen_ = false;
    // Variables outlive a run but their offsets do not. Marking them unwritten makes the first
    // written page open with their values.
    for (auto& slot : variableSlots_->slots) {
        slot.direct = 0;
        slot.placeholder = 0;
        slot.unwritten = true;
    }

    const preview::TRPMargins margins = Device().UnprintableMargins();
    TSnapshotWriter& w = *writer_;
    w.writeU8(kSignatureVersioned);
    w.writeI16(kCurrentVersion);
    w.writeString(title_);
    // The number of pages is known only at the end, so a 0 holds its place until EndDoc patches
    // it.
    pageCountAt_ = w.position();
    w.writeI16(0);
    w.writeI16(static_cast<std::int16_t>(firstPage_));
    w.writeI16(static_cast<std::int16_t>(lastPage_));
    w.writeF32(static_cast<float>(pageWidth_));
    w.writeF32(static_cast<float>(pageHeight_));
    // Margins come in device pixels and are stored in inches: 75 pixels at 300 dots per inch are
    // 0.25. Left and right use the horizontal resolution, top and bottom the vertical one.
    w.writeF32(static_cast<float>(margins.left / XDPI()));
    w.writeF32(static_cast<float>(margins.right / XDPI()));
    w.writeF32(static_cast<float>(margins.top / YDPI()));
    w.writeF32(static_cast<float>(margins.bottom / YDPI()));
    w.writeU8(Orientation());
    w.writeI16(printerSettings_.bin);
    w.writeU8(printerSettings_.collate ? 1 : 0);
    w.writeU8(printerSettings_.duplex);
    w.writeI16(printerSettings_.copies);
    w.writeI16(printerSettings_.paperSize);
    w.writeI16(printerSettings_.paperWidth);
    w.writeI16(printerSettings_.paperLength);
    w.writeString(printerSettings_.outputFile);

    // The header must be complete by now, because startPage writes the page record right behind
    // it.
    pageNumber_ = 1;
    startPage();
}

void TReportFiler::EndDoc() {
    if (!Printing()) {
        throw platform::EReportError(std::string(kMsgNotPrinting));
    }
    endPage();
    // Has to happen before finishOutput, which gives up the writer and hands the buffer to the
    // file.
    writer_->patchI16(pageCountAt_, static_cast<std::int16_t>(pagesWritten_));
    // The report is ended before the file is written. If creating the file fails, the error leaves
    // a report that is no longer printing.
    TBaseReport::EndDoc();
    finishOutput();
}

void TReportFiler::finishOutput() {
    // The writer works on *out_, so it goes first.
    writer_.reset();
    out_ = nullptr;
    if (!fileBuffer_) {
        return;
    }
    // Moved into a local so that the buffer is released on every way out, including the error
    // below.
    const std::unique_ptr<platform::TMemoryStream> buffer = std::move(fileBuffer_);
    // With neither a stream nor a file name the finished snapshot is dropped.
    if (!fileName_) {
        return;
    }
    std::ofstream file(*fileName_, std::ios::binary | std::ios::trunc);
    const auto& bytes = buffer->bytes();
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Tested after close, so this one check covers a file that could not be opened, a failed write
    // and a failed flush.
    if (!file) {
        throw platform::EFOpenError("Cannot create file \"" + fileName_->string() + "\"");
    }
}

void TReportFiler::NewPage() {
    CheckPrinting();
    endPage();
    // Counts pages outside the range too, as the range refers to the report's pages and not to
    // those in the file.
    ++pageNumber_;
    startPage();
}

bool TReportFiler::onWrittenPage() const {
    return Printing() && pageOpen_;
}

void TReportFiler::startPage() {
    const bool selected = pageNumber_ >= firstPage_ && pageNumber_ <= lastPage_;
    setPageSkipped(!selected);
    // What a skipped page draws is not in the file, so a graphic on it cannot be registered.
    lastGraphicAt_ = 0;
    if (!selected) {
        return;
    }
    TSnapshotWriter& w = *writer_;
    const std::int64_t at = w.position();
    // Links the previous page forward to this one. Its record starts with a 1-byte code and a
    // 4-byte back link, so the forward link lies 5 bytes in: for a page record at 200 it is
    // patched at 205.
    if (lastPageAt_ != 0) {
        w.patchI32(lastPageAt_ + 5, offset32(at));
    }
    w.writeU8(opPageStart);
    // The back link is 0 on the first written page. The forward link after it starts as 0 and
    // stays so on the last page.
    w.writeI32(offset32(lastPageAt_));
    w.writeI32(0);
    // Numbered by pages written, so the file counts from 1 without gaps even if the report's first
    // pages were skipped.
    w.writeI16(static_cast<std::int16_t>(pagesWritten_ + 1));
    w.writeF32(static_cast<float>(pageWidth_));
    w.writeF32(static_cast<float>(pageHeight_));
    // Set only now, because the back link above still needed the previous page's offset.
    lastPageAt_ = at;
    ++pagesWritten_;
    pageOpen_ = true;
    writeStateDump();
}

void TReportFiler::endPage() {
    if (pageOpen_) {
        // The held-back lines belong to this page, so they must be out before its end code.
        writeBufferedLines();
        writeCode(opPageEnd);
        pageOpen_ = false;
    }
    // Done for skipped pages as well, so that no line can slip into the next page.
    lines_.clear();
}

// --- State records ---------------------------------------------------------------------------

bool TReportFiler::beginRecord(TRecordCode code) {
    // False means that nothing may be written for this call, and the caller must then leave out
    // the payload too.
    if (!BeginDrawing()) {
        return false;
    }
    // State records cannot stand inside another record, so they go out before the code. After a
    // true result the caller writes the payload at once, with nothing in between.
    flushState();
    writeCode(code);
    return true;
}

void TReportFiler::writePoints(std::initializer_list<TPagePoint> points) {
    for (const TPagePoint& point : points) {
        writer_->writePoint(point);
    }
}

void TReportFiler::writeRadialShape(TRecordCode code, std::initializer_list<TPagePoint> points) {
    if (beginRecord(code)) {
        writePoints(points);
    }
}

void TReportFiler::writeCode(TRecordCode code) {
    writer_->writeU8(code);
}

void TReportFiler::writeText(std::string_view text) {
    writer_->writeString(text);
}

void TReportFiler::writeStateDump() {
    // `true` writes every property whether it changed or not, so a reader that starts at this page
    // does not need the brush, font and pen of the pages before it.
    writeBrush(true);
    writeFont(true);
    writePen(Pen(), true);
    TWrittenState& state = written();
    TSnapshotWriter& w = *writer_;
    writeCode(opScaleX);
    w.writeF32(static_cast<float>(ScaleX()));
    writeCode(opScaleY);
    w.writeF32(static_cast<float>(ScaleY()));
    writeCode(opTextBkMode);
    w.writeU8(TextBKMode());
    writeCode(opBkColor);
    w.writeI32(BkColor());
    // The four values were written directly, without a comparison, so the known state is brought
    // up to date by hand.
    state.scaleX = ScaleX();
    state.scaleY = ScaleY();
    state.bkMode = TextBKMode();
    state.bkColor = BkColor();

    // Names the variables again on each page. writeVariableValue looks up a name that is already
    // in the list, so no slot is added while this loop runs over it.
    for (auto& slot : variableSlots_->slots) {
        if (slot.unwritten) {
            // Set while no page was written: the value itself opens this page.
            writeVariableValue(slot.name, GetVariable(slot.name));
            continue;
        }
        if (slot.placeholder == 0 && slot.direct == 0) {
            continue;
        }
        writeCode(opVariable);
        writeText(slot.name);
        w.writeU8(kRedeclarationSlot);
        w.writeU8(kVariableLinkRedeclared);
        // The sign tells the two kinds of link apart: a placeholder at 500 is linked as 500, a
        // direct value at 320 as -320. A waiting placeholder comes first, since a value set later
        // will be patched into it.
        w.writeI32(slot.placeholder != 0 ? offset32(slot.placeholder) : -offset32(slot.direct));
    }
}

void TReportFiler::writeBrush(bool all) {
    TBrushState& last = written().brush;
    const TBrushState& brush = Brush();
    TSnapshotWriter& w = *writer_;
    // Notes that colour or style was written. A change of colour alone on a patterned brush thus
    // gives a colour record and then the unchanged pattern once more.
    bool changed = false;
    if (all || brush.Color != last.Color) {
        writeCode(opBrushColor);
        w.writeI32(brush.Color);
        changed = true;
    }
    if (all || brush.Style != last.Style) {
        writeCode(opBrushStyle);
        w.writeU8(brush.Style);
        changed = true;
    }
    // A reader rebuilds the brush from colour and style, which drops its pattern, so the
    // pattern follows every change of the brush.
    if (all || !(brush.Bitmap == last.Bitmap) || (changed && !brush.Bitmap.empty())) {
        writeCode(opBrushBitmap);
        if (brush.Bitmap.empty()) {
            w.writeU8(0);
        } else {
            w.writeU8(1);
            writeBitmapBlock(brush.Bitmap);
        }
    }
    last = brush;
}

void TReportFiler::writeFont(bool all) {
    TFontRecord& last = written().font;
    const TFontRecord& font = Font();
    TSnapshotWriter& w = *writer_;
    // The size record carries the width of a sample text as well as the height, so it is due
    // whenever something that affects the width changes. Turning on bold alone gives a bold record
    // and a size record with the old height and a new width.
    bool sampleChanged = all || !sameF32(font.Height, last.Height);
    if (all || font.Name != last.Name) {
        writeCode(opFontName);
        writeText(font.Name);
        sampleChanged = true;
    }
    if (all || font.Color != last.Color) {
        writeCode(opFontColor);
        w.writeI32(font.Color);
    }
    if (all || font.Pitch != last.Pitch) {
        writeCode(opFontPitch);
        w.writeU8(font.Pitch);
        sampleChanged = true;
    }
    if (all || font.CharSet != last.CharSet) {
        writeCode(opFontCharset);
        w.writeU8(font.CharSet);
        sampleChanged = true;
    }
    // Writes one on/off property if it changed. `affectsWidth` says whether the sample has to be
    // measured again; superscript and subscript do not ask for it.
    const auto writeFlag = [&](TRecordCode code, bool value, bool lastValue, bool affectsWidth) {
        if (all || value != lastValue) {
            writeCode(code);
            w.writeU8(value ? 1 : 0);
            sampleChanged = sampleChanged || affectsWidth;
        }
    };
    writeFlag(opFontBold, font.Bold, last.Bold, true);
    writeFlag(opFontItalic, font.Italic, last.Italic, true);
    writeFlag(opFontUnderline, font.Underline, last.Underline, true);
    writeFlag(opFontStrikeOut, font.StrikeOut, last.StrikeOut, true);
    writeFlag(opFontSuperscript, font.Superscript, last.Superscript, false);
    writeFlag(opFontSubscript, font.Subscript, last.Subscript, false);
    if (all || font.Rotation != last.Rotation) {
        writeCode(opFontRotation);
        w.writeI16(static_cast<std::int16_t>(font.Rotation));
    }
    if (all || font.Align != last.Align) {
        writeCode(opFontAlign);
        w.writeU8(font.Align);
    }
    // Kept to the end because the reader fits its font to the sample on reading this record, and
    // by then needs the new name, charset and style.
    if (sampleChanged) {
        writeCode(opFontSize);
        w.writeF32(static_cast<float>(font.Height));
        w.writeF32(static_cast<float>(measuredInches(kFontSampleText)));
    }
    last = font;
}

// Takes the pen as an argument, since a buffered line is written with the pen it was drawn with,
// which need not be the report's current one.
void TReportFiler::writePen(const TPenState& pen, bool all) {
    TPenState& last = written().pen;
    TSnapshotWriter& w = *writer_;
    if (all || pen.Color != last.Color) {
        writeCode(opPenColor);
        w.writeI32(pen.Color);
    }
    if (all || pen.Mode != last.Mode) {
        writeCode(opPenMode);
        w.writeU8(pen.Mode);
    }
    if (all || pen.Style != last.Style) {
        writeCode(opPenStyle);
        w.writeU8(pen.Style);
    }
    if (all || pen.Width != last.Width) {
        writeCode(opPenWidth);
        // From device pixels to inches: a width of 3 at 300 dots per inch is stored as 0.01.
        w.writeF32(static_cast<float>(pen.Width / XDPI()));
    }
    last = pen;
}

// Compares the report's state with what a reader knows and writes the differences. As this happens
// only when something is about to be drawn, a change that is taken back before the next drawing
// leaves no record.
void TReportFiler::flushState() {
    TWrittenState& state = written();
    TSnapshotWriter& w = *writer_;
    if (!(Brush() == state.brush)) {
        writeBrush(false);
    }
    if (!(Font() == state.font)) {
        writeFont(false);
    }
    if (!(Pen() == state.pen)) {
        writePen(Pen(), false);
    }
    if (!sameF32(ScaleX(), state.scaleX)) {
        writeCode(opScaleX);
        w.writeF32(static_cast<float>(ScaleX()));
        state.scaleX = ScaleX();
    }
    if (!sameF32(ScaleY(), state.scaleY)) {
        writeCode(opScaleY);
        w.writeF32(static_cast<float>(ScaleY()));
        state.scaleY = ScaleY();
    }
    if (TextBKMode() != state.bkMode) {
        writeCode(opTextBkMode);
        w.writeU8(TextBKMode());
        state.bkMode = TextBKMode();
    }
    if (BkColor() != state.bkColor) {
        writeCode(opBkColor);
        w.writeI32(BkColor());
        state.bkColor = BkColor();
    }
    if (BitmapAndMode() != state.bitmapAndMode) {
        writeCode(opBitmapAndMode);
        w.writeU8(BitmapAndMode() ? 1 : 0);
        state.bitmapAndMode = BitmapAndMode();
    }
    if (FrameMode() != state.frameMode) {
        writeCode(opFrameMode);
        w.writeU8(FrameMode());
        state.frameMode = FrameMode();
    }
    // The three metrics share one record, so a change in one of them writes all three.
    if (!sameF32(LineAscent(), state.lineAscent) || !sameF32(LineDescent(), state.lineDescent) ||
        !sameF32(LineHeight(), state.lineHeight)) {
        writeCode(opLineMetrics);
        w.writeF32(static_cast<float>(LineAscent()));
        w.writeF32(static_cast<float>(LineDescent()));
        w.writeF32(static_cast<float>(LineHeight()));
        state.lineAscent = LineAscent();
        state.lineDescent = LineDescent();
        state.lineHeight = LineHeight();
    }
}

double TReportFiler::measuredInches(std::string_view text) {
    return TextWidthPixels(text) / XDPI();
}

// --- State changes recorded as they happen ---------------------------------------------------

void TReportFiler::SetOrientation(TOrientation orientation) {
    TBaseReport::SetOrientation(orientation);
    if (onWrittenPage()) {
        // Written at once and without flushState; a reader keeps the request and applies it after
        // the page's end.
        writeCode(opNextOrientation);
        writer_->writeU8(orientation);
    }
}

void TReportFiler::OnlyPreview() {
    // The three destination records are written as they are called and are not tracked in
    // TWrittenState, so repeating a call repeats the record.
    if (onWrittenPage()) {
        writeCode(opOnlyPreview);
    }
}

void TReportFiler::OnlyPrinter() {
    if (onWrittenPage()) {
        writeCode(opOnlyPrinter);
    }
}

void TReportFiler::AnyDestination() {
    if (onWrittenPage()) {
        writeCode(opAnyDestination);
    }
}

// --- Graphics --------------------------------------------------------------------------------

void TReportFiler::writeGraphic(const TGraphicRef& graphic) {
    TSnapshotWriter& w = *writer_;
    const std::uint8_t kind = graphic.kind();
    // Slot number 0 means that no reuse was asked for, and offset 0 that the slot's graphic is not
    // in this file. In both cases the graphic is written in full.
    const std::int64_t reused = reuseSlot_ != 0 ? graphicSlots_[reuseSlot_] : 0;
    // A reuse holds for one graphic only, so it is used up here even if the data has to be written
    // after all.
    reuseSlot_ = 0;
    if (reused != 0) {
        w.writeU8(static_cast<std::uint8_t>(kind | kGraphicReferenceFlag));
        w.writeI32(offset32(reused));
        return;
    }
    w.writeU8(kind);
    // The offset of the length field, one byte past the kind: with the kind at 900 a later
    // reference links to 901. The reference has its own kind byte, so the target's is not needed.
    lastGraphicAt_ = w.position();
    w.writeI32(static_cast<std::int32_t>(graphic.data().size()));
    w.writeBytes(graphic.data());
}

void TReportFiler::writeBitmapBlock(const TGraphicRef& bitmap) {
    // Brush patterns are always read as bitmaps; they are written with their data, so that a
    // slot chosen for the next drawing's graphic is not spent on them.
    TSnapshotWriter& w = *writer_;
    w.writeU8(gkBitmap);
    w.writeI32(static_cast<std::int32_t>(bitmap.data().size()));
    w.writeBytes(bitmap.data());
}

void TReportFiler::RegisterGraphic(int index) {
    TBaseReport::RegisterGraphic(index);
    // Binds the slot to the graphic last written in full on this page. Before the first one the
    // offset is 0, and reusing the slot then writes the data again.
    graphicSlots_[index] = lastGraphicAt_;
}

void TReportFiler::ReuseGraphic(int index) {
    TBaseReport::ReuseGraphic(index);
    // Takes effect with the next graphic that is drawn.
    reuseSlot_ = index;
}

void TReportFiler::UnregisterGraphic(int index) {
    TBaseReport::UnregisterGraphic(index);
    graphicSlots_[index] = 0;
    // A reuse still waiting for this slot is dropped with it, or the next graphic would look up a
    // slot that was given up.
    if (reuseSlot_ == index) {
        reuseSlot_ = 0;
    }
}

// --- Lines -----------------------------------------------------------------------------------

void TReportFiler::writeLine(TPagePoint from, TPagePoint to) {
    // Every line brings its own start point, so merged lines can be written in any order. The
    // caller must have written the pen already.
    writeCode(opMoveTo);
    writer_->writePoint(from);
    writeCode(opLineTo);
    writer_->writePoint(to);
}

void TReportFiler::MoveTo(double x, double y) {
    if (!BeginDrawing()) {
        return;
    }
    // Kept in file coordinates, so a later change of origin or scale does not move a start point
    // that is already set.
    lineStart_ = filePoint(x, y);
    if (!LineBuffering()) {
        flushState();
        writeCode(opMoveTo);
        writer_->writePoint(lineStart_);
    }
}

void TReportFiler::LineTo(double x, double y) {
    if (!BeginDrawing()) {
        return;
    }
    const TPagePoint from = lineStart_;
    const TPagePoint to = filePoint(x, y);
    // Moved on before any of the ways out below, so that a chain of LineTo calls goes on from the
    // last end in each of them.
    lineStart_ = to;
    if (!LineBuffering()) {
        flushState();
        writeCode(opLineTo);
        writer_->writePoint(to);
        return;
    }
    TBufferedLine line;
    line.pen = Pen();
    line.order = lines_.size();
    // The ends are compared exactly, in file coordinates. From (1, 2) to (5, 2) is horizontal; a
    // line whose two ends coincide counts as horizontal too, as this test comes first.
    if (from.y == to.y) {
        line.vertical = false;
        line.at = from.y;
        line.from = std::min(from.x, to.x);
        line.to = std::max(from.x, to.x);
    } else if (from.x == to.x) {
        line.vertical = true;
        line.at = from.x;
        line.from = std::min(from.y, to.y);
        line.to = std::max(from.y, to.y);
    } else {
        // A slanted line cannot be merged and is written right away, ahead of the lines still held
        // back. It needs its own start point because MoveTo wrote none while buffering.
        flushState();
        writeLine(from, to);
        return;
    }
    lines_.push_back(line);
}

void TReportFiler::writeBufferedLines() {
    if (lines_.empty()) {
        return;
    }
    // Group lines of one direction and pen that lie on one line; within a group, join the
    // spans that touch or overlap. Each merged line keeps the place of its first member.
    auto key = [](const TBufferedLine& line) {
        // False sorts before true, so vertical lines come first.
        return std::tuple(!line.vertical, line.pen.Color, line.pen.Mode, line.pen.Style,
                          line.pen.Width);
    };
    std::vector<TBufferedLine> sorted = lines_;
    std::ranges::sort(sorted, [&](const TBufferedLine& a, const TBufferedLine& b) {
        return std::tuple(key(a), a.at, a.from) < std::tuple(key(b), b.at, b.from);
    });
    std::vector<TBufferedLine> merged;
    std::size_t groupStart = 0;
    while (groupStart < sorted.size()) {
        std::size_t groupEnd = groupStart + 1;
        // Each line is compared with the first of its group, not with its neighbour, so small
        // steps cannot add up. Lines at 1.00000, 1.00008 and 1.00016 give a group of two and a new
        // group for the third.
        while (groupEnd < sorted.size() && key(sorted[groupEnd]) == key(sorted[groupStart]) &&
               sorted[groupEnd].at - sorted[groupStart].at <= kLineTolerance) {
            ++groupEnd;
        }
        std::vector<TBufferedLine> group(sorted.begin() + static_cast<std::ptrdiff_t>(groupStart),
                                         sorted.begin() + static_cast<std::ptrdiff_t>(groupEnd));
        // Sorted again by start: the first sort put `at` ahead of it, and `at` may differ slightly
        // within a group.
        std::ranges::sort(group, {}, &TBufferedLine::from);
        TBufferedLine current = group.front();
        for (std::size_t i = 1; i < group.size(); ++i) {
            // Spans 1 to 3, 2.5 to 5 and 7 to 8 give 1 to 5 and 7 to 8. The larger end is kept
            // because a span may lie wholly inside the one before it.
            if (group[i].from <= current.to + kLineTolerance) {
                current.to = std::max(current.to, group[i].to);
                current.order = std::min(current.order, group[i].order);
            } else {
                merged.push_back(current);
                current = group[i];
            }
        }
        merged.push_back(current);
        groupStart = groupEnd;
    }
    // Verticals first, then horizontals, each in the order in which they were drawn.
    std::ranges::sort(merged, [](const TBufferedLine& a, const TBufferedLine& b) {
        return std::tuple(!a.vertical, a.order) < std::tuple(!b.vertical, b.order);
    });
    for (const TBufferedLine& line : merged) {
        // Compared with the pen last written, not with the report's, so lines that share a pen
        // need one set of pen records between them.
        if (!(line.pen == written().pen)) {
            writePen(line.pen, false);
        }
        if (line.vertical) {
            writeLine({line.at, line.from}, {line.at, line.to});
        } else {
            writeLine({line.from, line.at}, {line.to, line.at});
        }
    }
    lines_.clear();
}

// --- Shapes and pictures ---------------------------------------------------------------------

void TReportFiler::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
    writeRadialShape(opArc,
                     {filePoint(x1, y1), filePoint(x2, y2), filePoint(x3, y3), filePoint(x4, y4)});
}

void TReportFiler::Chord(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4) {
    writeRadialShape(opChord,
                     {filePoint(x1, y1), filePoint(x2, y2), filePoint(x3, y3), filePoint(x4, y4)});
}

void TReportFiler::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
    writeRadialShape(opPie,
                     {filePoint(x1, y1), filePoint(x2, y2), filePoint(x3, y3), filePoint(x4, y4)});
}

void TReportFiler::BrushCopy(const TPageRect& dest, const TGraphicRef& bitmap,
                             const TPageRect& source, std::int32_t color) {
    if (!beginRecord(opBrushCopy)) {
        return;
    }
    writeGraphic(bitmap);
    writer_->writeRect(fileRect(dest));
    writer_->writeRect(fileRect(source));
    writer_->writeI32(color);
}

void TReportFiler::CopyRect(const TPageRect&, std::int32_t, const TPageRect&) {
    // A file cannot name another surface to copy from, so the call is refused instead of being
    // left out silently.
    throw platform::EReportError(std::string(kMsgCopyRectNotSupported));
}

void TReportFiler::Draw(double x, double y, const TGraphicRef& graphic) {
    if (!beginRecord(opDraw)) {
        return;
    }
    writeGraphic(graphic);
    writer_->writePoint(filePoint(x, y));
}

void TReportFiler::DrawFocusRect(const TPageRect& rect) {
    if (beginRecord(opDrawFocusRect)) {
        writer_->writeRect(fileRect(rect));
    }
}

void TReportFiler::Ellipse(double x1, double y1, double x2, double y2) {
    if (beginRecord(opEllipse)) {
        writePoints({filePoint(x1, y1), filePoint(x2, y2)});
    }
}

void TReportFiler::FillRect(const TPageRect& rect) {
    if (beginRecord(opFillRect)) {
        writer_->writeRect(fileRect(rect));
    }
}

void TReportFiler::FloodFill(double x, double y, std::int32_t color, TFloodFillStyle style) {
    if (!beginRecord(opFloodFill)) {
        return;
    }
    writer_->writePoint(filePoint(x, y));
    writer_->writeI32(color);
    // The reader takes 1 as fsBorder, so the numbers of this enum are part of the file format.
    writer_->writeI32(style);
}

void TReportFiler::FrameRect(const TPageRect& rect) {
    if (beginRecord(opFrameRect)) {
        writer_->writeRect(fileRect(rect));
    }
}

void TReportFiler::writePointList(TRecordCode code, std::span<const TPagePoint> points) {
    // The count field holds the number of points after the first.
    if (points.empty() || !beginRecord(code)) {
        return;
    }
    // Four points are stored as 3. An empty list has no such number, which is why it was turned
    // away before a code was written.
    writer_->writeI16(static_cast<std::int16_t>(points.size() - 1));
    for (const TPagePoint& point : points) {
        writer_->writePoint(filePoint(point.x, point.y));
    }
}

void TReportFiler::Polygon(std::span<const TPagePoint> points) {
    writePointList(opPolygon, points);
}

void TReportFiler::Polyline(std::span<const TPagePoint> points) {
    writePointList(opPolyline, points);
}

void TReportFiler::BitmapAtScale(const TGraphicRef& bitmap, double x, double y, double scaleX,
                                 double scaleY) {
    if (!beginRecord(opBitmapAtScale)) {
        return;
    }
    writeGraphic(bitmap);
    writer_->writePoint(filePoint(x, y));
    // Factors, not lengths: they are stored as given, without a change of units.
    writer_->writeF32(static_cast<float>(scaleX));
    writer_->writeF32(static_cast<float>(scaleY));
}

void TReportFiler::BitmapInRect(const TGraphicRef& bitmap, double x1, double y1, double x2,
                                double y2) {
    if (!beginRecord(opBitmapInRect)) {
        return;
    }
    writeGraphic(bitmap);
    // Top left and bottom right as two points; the reader takes them together as one rectangle.
    writer_->writePoint(filePoint(x1, y1));
    writer_->writePoint(filePoint(x2, y2));
}

void TReportFiler::DecodedImageInRect(std::span<const std::uint8_t> data,
                                      std::string_view imageType, double x1, double y1, double x2,
                                      double y2) {
    requireStorable(imageType);
    if (!beginRecord(opEncodedImage)) {
        return;
    }
    // The length must come first, as the reader needs it to know where the image ends and the type
    // name begins.
    writer_->writeI32(static_cast<std::int32_t>(data.size()));
    writer_->writeBytes(data);
    writeText(imageType);
    writer_->writePoint(filePoint(x1, y1));
    writer_->writePoint(filePoint(x2, y2));
}

void TReportFiler::Rectangle(double x1, double y1, double x2, double y2) {
    if (beginRecord(opRectangle)) {
        writePoints({filePoint(x1, y1), filePoint(x2, y2)});
    }
}

void TReportFiler::RoundRect(double x1, double y1, double x2, double y2, double cornerWidth,
                             double cornerHeight) {
    if (!beginRecord(opRoundRect)) {
        return;
    }
    writer_->writePoint(filePoint(x1, y1));
    writer_->writePoint(filePoint(x2, y2));
    writer_->writeF32(static_cast<float>(cornerWidth / UnitsFactor()));
    writer_->writeF32(static_cast<float>(cornerHeight / UnitsFactor()));
}

void TReportFiler::ShadeBox(double x1, double y1, double x2, double y2) {
    if (beginRecord(opShadeBox)) {
        writePoints({filePoint(x1, y1), filePoint(x2, y2)});
    }
}

void TReportFiler::StretchDraw(const TPageRect& rect, const TGraphicRef& graphic) {
    if (!beginRecord(opStretchDraw)) {
        return;
    }
    writeGraphic(graphic);
    writer_->writeRect(fileRect(rect));
}

// --- Text ------------------------------------------------------------------------------------

bool TReportFiler::writesPositioned(std::string_view text) const {
    // Positioning needs a space, since the width is shared out between words. Font codes and
    // rotation rule it out, and so do tokens, because their final text, and with it the width, is
    // known only when the file is read.
    return accuracyMethod_ == amPositioning && text.find(' ') != std::string_view::npos &&
           !HasFontCodes(text) && text.find(kTokenLead) == std::string_view::npos &&
           Font().Rotation == 0;
}

// Common path of the three aligned texts. `x` is the middle, the left edge or the right edge,
// depending on `code`.
void TReportFiler::writeTextRecord(TRecordCode code, std::string_view text, double x) {
    requireStorable(text);
    if (!BeginDrawing()) {
        return;
    }
    flushState();
    // Measured in report units, after the state was flushed, and used to move the current position
    // to the text's right end. A centred text at x = 4 with width 2 starts at 3 and leaves the
    // position at 5.
    const double width = TextWidth(text);
    double left = x;
    if (code == opTextCenter) {
        left = x - width / 2;
        SetCurrentX(x + width / 2);
    } else if (code == opTextRight) {
        left = x - width;
        SetCurrentX(x);
    } else {
        SetCurrentX(x + width);
    }
    TSnapshotWriter& w = *writer_;
    if (writesPositioned(text)) {
        // The reader spreads the words over the width measured here, so word positions do
        // not depend on the reader's fonts.
        writeCode(opJustifiedText);
        w.writeF32(static_cast<float>(fileY(LineY())));
        writeText(text);
        // A justified record starts at its left edge, so the computed `left` is stored here and
        // not the caller's `x`.
        w.writeF32(static_cast<float>(fileX(left)));
        w.writeF32(static_cast<float>(measuredInches(text) * ScaleX() / 100));
        return;
    }
    writeCode(code);
    w.writeF32(static_cast<float>(fileY(LineY())));
    writeText(text);
    // The caller's own `x`: for this record the reader does the aligning, with the width its own
    // font gives.
    w.writeF32(static_cast<float>(fileX(x)));
    if (HasFontCodes(text)) {
        // The reader keeps the font its codes make after the text; so does the report, or
        // the next change would be measured against a font the reader does not have.
        for (const TFontCodeRun& run : SplitFontCodeRuns(text)) {
            ApplyFontCodes(run.codes);
        }
        // The reader reaches this font by itself while playing the text. Marking it as known keeps
        // flushState from writing the same changes once more.
        written().font = Font();
    }
}

void TReportFiler::TextCentered(std::string_view text, double x) {
    writeTextRecord(opTextCenter, text, x);
}

void TReportFiler::TextFromLeft(std::string_view text, double x) {
    writeTextRecord(opTextLeft, text, x);
}

void TReportFiler::TextToRight(std::string_view text, double x) {
    writeTextRecord(opTextRight, text, x);
}

void TReportFiler::TextJustified(std::string_view text, double x, double width) {
    requireStorable(text);
    if (!BeginDrawing()) {
        return;
    }
    flushState();
    TSnapshotWriter& w = *writer_;
    writeCode(opJustifiedText);
    w.writeF32(static_cast<float>(fileY(LineY())));
    writeText(text);
    w.writeF32(static_cast<float>(fileX(x)));
    // Goes through fileWidth and not fileX, as a width must not be moved by the origin.
    w.writeF32(static_cast<float>(fileWidth(width)));
    SetCurrentX(x + width);
}

void TReportFiler::TextRect(const TPageRect& clip, double x, double y, std::string_view text) {
    requireStorable(text);
    if (!beginRecord(opClippedText)) {
        return;
    }
    writer_->writeRect(fileRect(clip));
    writer_->writePoint(filePoint(x, y));
    writeText(text);
}

void TReportFiler::SendDeviceData(std::string_view data) {
    requireStorable(data);
    if (!BeginDrawing()) {
        return;
    }
    // No flushState here: raw data does not use the pen, brush or font, so pending changes wait
    // for the next drawing record.
    writeCode(opDeviceData);
    writeText(data);
}

void TReportFiler::SendDeviceDataBlock(std::span<const std::uint8_t> data) {
    if (!BeginDrawing()) {
        return;
    }
    writeCode(opDeviceDataBlock);
    writer_->writeI32(static_cast<std::int32_t>(data.size()));
    writer_->writeBytes(data);
}

void TReportFiler::SelectBinByName(std::string_view name) {
    requireStorable(name);
    if (!BeginDrawing()) {
        return;
    }
    writeCode(opSelectBin);
    writeText(name);
}

// --- Variables -------------------------------------------------------------------------------

void TReportFiler::writeVariableValue(std::string_view name, std::string_view value) {
    TSnapshotWriter& w = *writer_;
    TVariableSlots::Slot& slot = variableSlots_->get(name);
    writeCode(opVariable);
    writeText(name);
    slot.direct = w.position();
    // Slot size, value length, then the bytes. Here slot and value are equally long: a 5-byte
    // value is stored as 5, 5 and its bytes. In a placeholder the slot is larger than it needs to
    // be, so that a value can be put in later.
    w.writeU8(static_cast<std::uint8_t>(value.size()));
    w.writeU8(static_cast<std::uint8_t>(value.size()));
    w.writeBytes({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
    // The value is in the file now, so the next page start only links to it.
    slot.unwritten = false;
}

void TReportFiler::patchPlaceholder(std::int64_t at, std::string_view value) {
    // The writer goes on where the stream stands, so the end must be restored, or the next record
    // would overwrite the middle of the file.
    const std::int64_t end = out_->position();
    out_->seek(at);
    writer_->writeU8(kPlaceholderSlot);
    // Takes the place of the link mark and so turns the placeholder into an ordinary value. The
    // slot size before it stays the same, which lets the reader step over the bytes the value does
    // not fill.
    writer_->writeU8(static_cast<std::uint8_t>(value.size()));
    writer_->writeBytes({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
    out_->seek(end);
}

void TReportFiler::SetVariable(std::string_view name, std::string_view value) {
    requireStorable(name);
    TBaseReport::SetVariable(name, value);
    // Read back from the base report, so that the file gets the value as it was stored there and
    // not as it was passed in.
    const std::string stored = GetVariable(name);
    TVariableSlots::Slot& slot = variableSlots_->get(name);
    if (!Printing()) {
        slot.unwritten = true;
        return;
    }
    if (slot.placeholder != 0) {
        // Texts already written with this variable get the value now, because their placeholder is
        // filled. Clearing the offset afterwards protects it: a later value must not change those
        // texts again.
        patchPlaceholder(slot.placeholder, stored);
        slot.placeholder = 0;
    }
    if (pageOpen_) {
        writeVariableValue(name, stored);
    } else {
        // No page is open to take the value, so the next written page will start with it.
        slot.unwritten = true;
    }
}

// Gives the token to put into a text and sees to it that a placeholder for the variable stands in
// the file before that text. A value set later, such as a total, can so appear in a text written
// earlier.
std::string TReportFiler::VariableReference(std::string_view name) {
    requireStorable(name);
    std::string token = TBaseReport::VariableReference(name);
    if (!Printing() || !pageOpen_) {
        return token;
    }
    TVariableSlots::Slot& slot = variableSlots_->get(name);
    // One waiting placeholder serves all references until SetVariable fills it.
    if (slot.placeholder != 0) {
        return token;
    }
    if (slot.unwritten) {
        // The current value has not reached the file yet; it is what the placeholder links to.
        writeVariableValue(name, GetVariable(name));
    }
    TSnapshotWriter& w = *writer_;
    writeCode(opVariable);
    writeText(name);
    slot.placeholder = w.position();
    w.writeU8(kPlaceholderSlot);
    w.writeU8(kVariableLinkToPlaceholder);
    // Links to the last value written, or holds 0 if there is none, for the case that no new value
    // follows.
    w.writeI32(offset32(slot.direct));
    // The link takes 4 bytes of the slot. The rest is filled with zeros so that a later value
    // finds its full room and does not run into the next record.
    const std::vector<std::uint8_t> unused(kPlaceholderSlot - 4, 0);
    w.writeBytes(unused);
    return token;
}

} // namespace snapshot
