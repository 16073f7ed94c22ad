/*
 * Records a report's drawing calls as a snapshot stream that can be replayed page by page.
 * BeginDoc writes the header and opens the first page; NewPage and EndDoc close the open page, and
 * written pages are linked in both directions. A drawing call converts its coordinates to file
 * inches, writes whatever state differs from the reader's state as modelled in TWrittenState, and
 * then its own record. Buffered horizontal and vertical lines wait until the page closes, where
 * they are merged. Graphics and variables are remembered by file offset for later links, while the
 * page count, page links and variable placeholders are patched in place, so the output must be
 * seekable.
 */
#include "snapshot/RPFiler.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>

namespace snapshot {

namespace {

// Lines closer than this lie on the same line, and ends closer than this touch.
constexpr double kLineTolerance = 0.0001;

// A placeholder's slot: the link and the bytes a value may fill later.
constexpr int kPlaceholderSlot = kMaxVariableSlot;
// A redeclaration carries just the four bytes of its link and leaves no room for a value.
constexpr int kRedeclarationSlot = 4;

// Links in the file are 32-bit, so an offset has to stay below 2^31; the narrowing is not checked
// here.
std::int32_t offset32(std::int64_t offset) {
    return static_cast<std::int32_t>(offset);
}

// State is stored in single precision, so it is compared that way: 10.0 and 10.00000001 become the
// same float, and no record is spent on the difference.
bool sameF32(double a, double b) {
    return static_cast<float>(a) == static_cast<float>(b);
}

std::uint8_t flagByte(bool on) {
    return on ? 1 : 0;
}

// The span borrows the text's bytes, so the text must outlive its use.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The limit counts bytes and is inclusive. Callers check before they write anything, so a text
// that is too long fails without leaving half a record behind.
void requireStorable(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(kMaxStringLength)) {
        throw platform::EReportError("Text too long for the snapshot format");
    }
}

} // namespace

/// The state as the current page's records have set it for a reader.
struct TReportFiler::TWrittenState {
    // Brush, font, pen, scales and background are written in full at each page start, so their
    // initial values here do not decide what reaches the file.
    TBrushState brush;
    TFontRecord font;
    TPenState pen;
    double scaleX = 100;
    double scaleY = 100;
    TBKMode bkMode = bkTransparent;
    std::int32_t bkColor = 0xFFFFFF;
    // Not part of a page's opening state: they carry over from page to page.
    bool bitmapAndMode = false;
    // The values that carry over are written just when they differ from these defaults, so the
    // defaults must agree with what a reader starts from; otherwise the first page is replayed
    // with the wrong mode or metrics.
    TFrameMode frameMode = fmInset;
    double lineAscent = 0;
    double lineDescent = 0;
    double lineHeight = 0;
};

// A horizontal or vertical line held back until the page ends. Its coordinates are already in file
// inches, and LineTo orders its ends so that from <= to, which the merging relies on.
struct TReportFiler::TBufferedLine {
    bool vertical = false;
    /// The coordinate the line keeps (Y of a horizontal line, X of a vertical one).
    double at = 0;
    double from = 0;
    double to = 0;
    // The pen is copied because the report may change it before the line is written.
    TPenState pen;
    // Position among the page's buffered lines, used to restore the drawing order after the merge
    // has sorted them.
    std::size_t order = 0;
};

/// What the file knows of each variable, in the order the variables became known.
struct TReportFiler::TVariableSlots {
    struct Slot {
        std::string name;
        /// Offset of the latest direct value, 0 when none was written.
        std::int64_t direct = 0;
        /// Offset of a placeholder waiting for the value, 0 when none.
        std::int64_t placeholder = 0;
        /// Set while no page was written: the value still has to reach the file.
        bool unwritten = false;
    };
    // References to slots point into this vector, so adding a variable invalidates the ones
    // obtained earlier.
    std::vector<Slot> slots;

    Slot* find(std::string_view name) {
        const auto found =
            std::ranges::find_if(slots, [&](const Slot& slot) { return slot.name == name; });
        return found != slots.end() ? &*found : nullptr;
    }
    // Finds the slot or appends an empty one. For a known name the vector does not grow, which
    // lets writeStateDump call writeVariableValue while it iterates over the slots.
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

// Defined here because the two nested state types are complete in this file, as destroying them
// through their pointers requires.
TReportFiler::~TReportFiler() = default;

TReportFiler::TWrittenState& TReportFiler::written() {
    return *written_;
}

// --- Settings --------------------------------------------------------------------------------

void TReportFiler::SetStream(platform::TStream* stream) {
    CheckNotPrinting();
    userStream_ = stream;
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

void TReportFiler::SetPageRange(int first, int last) {
    CheckNotPrinting();
    firstPage_ = first;
    lastPage_ = last;
}

// May be changed during a run; it takes effect with the next text that is written.
void TReportFiler::SetAccuracyMethod(TAccuracyMethod method) {
    accuracyMethod_ = method;
}

void TReportFiler::SetPrinterSettings(TSnapshotPrinterSettings settings) {
    CheckNotPrinting();
    printerSettings_ = std::move(settings);
}

// May be called during a run: the header keeps the size known at BeginDoc, and each page start
// records the size in force at that moment.
void TReportFiler::SetPageSize(double width, double height) {
    pageWidth_ = width;
    pageHeight_ = height;
}

// --- Coordinates -----------------------------------------------------------------------------

double TReportFiler::fileX(double x) const {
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

// A length is converted and scaled like a coordinate but takes no origin: 50.8 at 25.4 units to
// the inch and scale 50 gives 1.
double TReportFiler::fileWidth(double width) const {
    return width / UnitsFactor() * ScaleX() / 100;
}

// --- Run -------------------------------------------------------------------------------------

void TReportFiler::BeginDoc() {
    CheckNotPrinting();
    // Checked before the output is touched, so a title or file name that is too long leaves an
    // existing stream as it was.
    requireStorable(title_);
    requireStorable(printerSettings_.outputFile);
    if (userStream_ != nullptr) {
        out_ = userStream_;
        // Seeking back does not shorten a stream, so a reused memory stream is emptied first, or
        // the end of a longer earlier snapshot would remain after the new one.
        if (auto* memory = dynamic_cast<platform::TMemoryStream*>(out_)) {
            memory->clear();
        }
        // Links are absolute positions, so the snapshot starts at offset 0. As the header lies
        // there, no page, graphic or variable can, and 0 is free to mean "none".
        out_->seek(0);
    } else {
        // For a file the whole snapshot is built in memory, and finishOutput writes it out once
        // the patches are done.
        fileBuffer_ = std::make_unique<platform::TMemoryStream>();
        out_ = fileBuffer_.get();
    }
    TBaseReport::BeginDoc();
    writer_.emplace(*out_, kCurrentVersion);

    *written_ = TWrittenState{};
    lines_.clear();
    graphicSlots_.fill(0);
    lastGraphicAt_ = 0;
    reuseSlot_ = 0;
    pageNumber_ = 0;
    pagesWritten_ = 0;
    lastPageAt_ = 0;
    pageOpen_ = false;
    // Offsets from an earlier run mean nothing in the new stream. The values themselves survive,
    // so they are marked to be written at the start of the first page that is written.
    for (auto& slot : variableSlots_->slots) {
        slot.direct = 0;
        slot.placeholder = 0;
        slot.unwritten = true;
    }

    // Margins come in device pixels and are stored in inches: 75 pixels at 300 dpi become 0.25.
    const preview::TRPMargins margins = Device().UnprintableMargins();
    TSnapshotWriter& w = *writer_;
    w.writeU8(kSignatureVersioned);
    w.writeI16(kCurrentVersion);
    w.writeString(title_);
    // The number of pages is not known yet; its position is kept and EndDoc patches the count over
    // the zero.
    pageCountAt_ = w.position();
    w.writeI16(0);
    w.writeI16(static_cast<std::int16_t>(firstPage_));
    w.writeI16(static_cast<std::int16_t>(lastPage_));
    w.writeF32(static_cast<float>(pageWidth_));
    w.writeF32(static_cast<float>(pageHeight_));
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

    pageNumber_ = 1;
    startPage();
}

void TReportFiler::EndDoc() {
    if (!Printing()) {
        throw platform::EReportError(std::string(kMsgNotPrinting));
    }
    // The page is closed and the count patched while the writer still exists, since finishOutput
    // releases it.
    endPage();
    writer_->patchI16(pageCountAt_, static_cast<std::int16_t>(pagesWritten_));
    TBaseReport::EndDoc();
    finishOutput();
}

// Lets go of the writer and the stream, then stores the memory buffer under the file name. With a
// caller's stream there is no buffer and nothing is left to do; with neither stream nor name the
// buffer is discarded.
void TReportFiler::finishOutput() {
    writer_.reset();
    out_ = nullptr;
    if (!fileBuffer_) {
        return;
    }
    // Taken out of the member first, so the buffer is freed even when writing the file throws.
    const std::unique_ptr<platform::TMemoryStream> buffer = std::move(fileBuffer_);
    if (!fileName_) {
        return;
    }
    std::ofstream file(*fileName_, std::ios::binary | std::ios::trunc);
    const auto& bytes = buffer->bytes();
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    // One check is enough: a failed open, write or close leaves the stream in its failed state.
    if (!file) {
        throw platform::EFOpenError("Cannot create file \"" + fileName_->string() + "\"");
    }
}

void TReportFiler::NewPage() {
    CheckPrinting();
    endPage();
    ++pageNumber_;
    startPage();
}

bool TReportFiler::onWrittenPage() const {
    return Printing() && pageOpen_;
}

// pageNumber_ counts the report's pages and pagesWritten_ those in the file. With the range 3 to 5
// of a seven-page report, page 3 is stored as page 1 and the file ends up with 3 pages.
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
    if (lastPageAt_ != 0) {
        // Fills in the previous page's forward link, written as 0 until now. It lies 5 bytes into
        // that page's start record, after the one-byte code and the four-byte backward link. The
        // last page keeps its 0.
        w.patchI32(lastPageAt_ + 5, offset32(at));
    }
    w.writeRecord<opPageStart>(offset32(lastPageAt_), std::int32_t{0},
                               static_cast<std::int16_t>(pagesWritten_ + 1),
                               static_cast<float>(pageWidth_), static_cast<float>(pageHeight_));
    lastPageAt_ = at;
    ++pagesWritten_;
    pageOpen_ = true;
    // The full state makes the page playable on its own, without replaying the pages before it.
    writeStateDump();
}

// Buffered lines have to go out before the end record, because a reader stops playing the page
// there. A page outside the range has nothing open and gets no end record.
void TReportFiler::endPage() {
    if (pageOpen_) {
        writeBufferedLines();
        writer_->writeRecord<opPageEnd>();
        pageOpen_ = false;
    }
    lines_.clear();
}

// --- State records ---------------------------------------------------------------------------

bool TReportFiler::beginRecord() {
    if (!BeginDrawing()) {
        return false;
    }
    flushState();
    return true;
}

// Writes brush, font, pen, scales and background whether or not they changed, then makes each
// known variable available on this page, by its value or by a link to where it is stored.
void TReportFiler::writeStateDump() {
    writeBrush(true);
    writeFont(true);
    writePen(Pen(), true);
    TWrittenState& state = written();
    TSnapshotWriter& w = *writer_;
    w.writeRecord<opScaleX>(static_cast<float>(ScaleX()));
    w.writeRecord<opScaleY>(static_cast<float>(ScaleY()));
    w.writeRecord<opTextBkMode>(static_cast<std::uint8_t>(TextBKMode()));
    w.writeRecord<opBkColor>(BkColor());
    state.scaleX = ScaleX();
    state.scaleY = ScaleY();
    state.bkMode = TextBKMode();
    state.bkColor = BkColor();

    for (auto& slot : variableSlots_->slots) {
        if (slot.unwritten) {
            // Set while no page was written: the value itself opens this page.
            writeVariableValue(slot.name, GetVariable(slot.name));
            continue;
        }
        // Nothing in the file to link to.
        if (slot.placeholder == 0 && slot.direct == 0) {
            continue;
        }
        // The sign tells the two kinds of link apart: a placeholder at offset 500 is linked as
        // 500, a direct value at 300 as -300. A waiting placeholder goes first, since the value
        // still to come will be written into it.
        const std::int32_t current =
            slot.placeholder != 0 ? offset32(slot.placeholder) : -offset32(slot.direct);
        w.writeRecord<opVariable>(
            std::string_view(slot.name),
            TVariableField{kRedeclarationSlot, kVariableLinkRedeclared, current, {}});
    }
}

void TReportFiler::writeBrush(bool all) {
    TBrushState& last = written().brush;
    const TBrushState& brush = Brush();
    TSnapshotWriter& w = *writer_;
    bool changed = false;
    if (all || brush.Color != last.Color) {
        w.writeRecord<opBrushColor>(brush.Color);
        changed = true;
    }
    if (all || brush.Style != last.Style) {
        w.writeRecord<opBrushStyle>(static_cast<std::uint8_t>(brush.Style));
        changed = true;
    }
    // A reader rebuilds the brush from colour and style, which drops its pattern, so the
    // pattern follows every change of the brush.
    if (all || !(brush.Bitmap == last.Bitmap) || (changed && !brush.Bitmap.empty())) {
        w.writeRecord<opBrushBitmap>(patternField(brush.Bitmap));
    }
    last = brush;
}

// Writes the attributes that differ from the last written font, or all of them when asked.
// Whatever may alter the width of text also sets sampleChanged, because the sample width stored
// with the size would no longer describe the font.
void TReportFiler::writeFont(bool all) {
    TFontRecord& last = written().font;
    const TFontRecord& font = Font();
    TSnapshotWriter& w = *writer_;
    bool sampleChanged = all || !sameF32(font.Height, last.Height);
    if (all || font.Name != last.Name) {
        w.writeRecord<opFontName>(std::string_view(font.Name));
        sampleChanged = true;
    }
    if (all || font.Color != last.Color) {
        w.writeRecord<opFontColor>(font.Color);
    }
    if (all || font.Pitch != last.Pitch) {
        w.writeRecord<opFontPitch>(static_cast<std::uint8_t>(font.Pitch));
        sampleChanged = true;
    }
    if (all || font.CharSet != last.CharSet) {
        w.writeRecord<opFontCharset>(static_cast<std::uint8_t>(font.CharSet));
        sampleChanged = true;
    }
    // The record code is passed as a type so that it can serve as a template argument inside the
    // lambda.
    const auto writeFlag = [&](auto record, bool value, bool lastValue, bool affectsWidth) {
        if (all || value != lastValue) {
            w.writeRecord<decltype(record)::value>(flagByte(value));
            sampleChanged = sampleChanged || affectsWidth;
        }
    };
    writeFlag(RecordTag<opFontBold>{}, font.Bold, last.Bold, true);
    writeFlag(RecordTag<opFontItalic>{}, font.Italic, last.Italic, true);
    writeFlag(RecordTag<opFontUnderline>{}, font.Underline, last.Underline, true);
    writeFlag(RecordTag<opFontStrikeOut>{}, font.StrikeOut, last.StrikeOut, true);
    // Superscript and subscript do not cause the sample to be measured again.
    writeFlag(RecordTag<opFontSuperscript>{}, font.Superscript, last.Superscript, false);
    writeFlag(RecordTag<opFontSubscript>{}, font.Subscript, last.Subscript, false);
    if (all || font.Rotation != last.Rotation) {
        w.writeRecord<opFontRotation>(static_cast<std::int16_t>(font.Rotation));
    }
    if (all || font.Align != last.Align) {
        w.writeRecord<opFontAlign>(static_cast<std::uint8_t>(font.Align));
    }
    // The size goes after the other attributes because a reader fits the font to the sample width
    // as soon as it reads this record, and must already have the final face, pitch, character set
    // and styles by then.
    if (sampleChanged) {
        w.writeRecord<opFontSize>(static_cast<float>(font.Height),
                                  static_cast<float>(measuredInches(kFontSampleText)));
    }
    last = font;
}

void TReportFiler::writePen(const TPenState& pen, bool all) {
    TPenState& last = written().pen;
    TSnapshotWriter& w = *writer_;
    if (all || pen.Color != last.Color) {
        w.writeRecord<opPenColor>(pen.Color);
    }
    if (all || pen.Mode != last.Mode) {
        w.writeRecord<opPenMode>(static_cast<std::uint8_t>(pen.Mode));
    }
    if (all || pen.Style != last.Style) {
        w.writeRecord<opPenStyle>(static_cast<std::uint8_t>(pen.Style));
    }
    if (all || pen.Width != last.Width) {
        // Pixels become inches so that the width does not depend on the device: 6 pixels at 300
        // dpi are stored as 0.02, which a reader at 600 dpi and zoom 100 turns into 12 pixels.
        w.writeRecord<opPenWidth>(static_cast<float>(pen.Width / XDPI()));
    }
    last = pen;
}

// Compares the report's state with the state a reader would have at this point and writes just the
// differences. It has to run before the record that depends on the state, and each value written
// is noted so that it is not repeated.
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
        w.writeRecord<opScaleX>(static_cast<float>(ScaleX()));
        state.scaleX = ScaleX();
    }
    if (!sameF32(ScaleY(), state.scaleY)) {
        w.writeRecord<opScaleY>(static_cast<float>(ScaleY()));
        state.scaleY = ScaleY();
    }
    if (TextBKMode() != state.bkMode) {
        w.writeRecord<opTextBkMode>(static_cast<std::uint8_t>(TextBKMode()));
        state.bkMode = TextBKMode();
    }
    if (BkColor() != state.bkColor) {
        w.writeRecord<opBkColor>(BkColor());
        state.bkColor = BkColor();
    }
    if (BitmapAndMode() != state.bitmapAndMode) {
        w.writeRecord<opBitmapAndMode>(flagByte(BitmapAndMode()));
        state.bitmapAndMode = BitmapAndMode();
    }
    if (FrameMode() != state.frameMode) {
        w.writeRecord<opFrameMode>(static_cast<std::uint8_t>(FrameMode()));
        state.frameMode = FrameMode();
    }
    // The three metrics share one record, so a change in any of them writes all three.
    if (!sameF32(LineAscent(), state.lineAscent) || !sameF32(LineDescent(), state.lineDescent) ||
        !sameF32(LineHeight(), state.lineHeight)) {
        w.writeRecord<opLineMetrics>(static_cast<float>(LineAscent()),
                                     static_cast<float>(LineDescent()),
                                     static_cast<float>(LineHeight()));
        state.lineAscent = LineAscent();
        state.lineDescent = LineDescent();
        state.lineHeight = LineHeight();
    }
}

// Width in inches on this report's own device and with its current font, before the report's scale
// is applied.
double TReportFiler::measuredInches(std::string_view text) {
    return TextWidthPixels(text) / XDPI();
}

// --- State changes recorded as they happen ---------------------------------------------------

void TReportFiler::SetOrientation(TOrientation orientation) {
    TBaseReport::SetOrientation(orientation);
    if (onWrittenPage()) {
        writer_->writeRecord<opNextOrientation>(static_cast<std::uint8_t>(orientation));
    }
}

void TReportFiler::OnlyPreview() {
    if (onWrittenPage()) {
        writer_->writeRecord<opOnlyPreview>();
    }
}

void TReportFiler::OnlyPrinter() {
    if (onWrittenPage()) {
        writer_->writeRecord<opOnlyPrinter>();
    }
}

void TReportFiler::AnyDestination() {
    if (onWrittenPage()) {
        writer_->writeRecord<opAnyDestination>();
    }
}

// --- Graphics --------------------------------------------------------------------------------

TGraphicField TReportFiler::graphicField(const TGraphicRef& graphic) {
    const std::int64_t reused = reuseSlot_ != 0 ? graphicSlots_[reuseSlot_] : 0;
    reuseSlot_ = 0;
    return {graphic.kind(), offset32(reused), graphic.data()};
}

void TReportFiler::graphicWritten(const TGraphicField& graphic, std::int64_t at) {
    // A slot registered next names the block's size field, after its kind byte.
    if (graphic.reference == 0) {
        lastGraphicAt_ = at + 1;
    }
}

TPatternField TReportFiler::patternField(const TGraphicRef& bitmap) {
    // Brush patterns are always read as bitmaps; they are written with their data, so that a
    // slot chosen for the next drawing's graphic is not spent on them.
    if (bitmap.empty()) {
        return {};
    }
    return {TGraphicField{gkBitmap, 0, bitmap.data()}};
}

void TReportFiler::RegisterGraphic(int index) {
    TBaseReport::RegisterGraphic(index);
    // When no graphic with data was written since the page began this stores 0, and a later reuse
    // then writes the picture in full.
    graphicSlots_[index] = lastGraphicAt_;
}

void TReportFiler::ReuseGraphic(int index) {
    TBaseReport::ReuseGraphic(index);
    reuseSlot_ = index;
}

void TReportFiler::UnregisterGraphic(int index) {
    TBaseReport::UnregisterGraphic(index);
    graphicSlots_[index] = 0;
    // A request still waiting for this slot is dropped too, so the next picture does not pick up
    // the slot's later content.
    if (reuseSlot_ == index) {
        reuseSlot_ = 0;
    }
}

// --- Lines -----------------------------------------------------------------------------------

void TReportFiler::writeLine(TPagePoint from, TPagePoint to) {
    writer_->writeRecord<opMoveTo>(from);
    writer_->writeRecord<opLineTo>(to);
}

void TReportFiler::MoveTo(double x, double y) {
    if (!BeginDrawing()) {
        return;
    }
    // With buffering on, the position is merely remembered: lines that are written later bring
    // their own opMoveTo.
    lineStart_ = filePoint(x, y);
    if (!LineBuffering()) {
        flushState();
        writer_->writeRecord<opMoveTo>(lineStart_);
    }
}

void TReportFiler::LineTo(double x, double y) {
    if (!BeginDrawing()) {
        return;
    }
    const TPagePoint from = lineStart_;
    const TPagePoint to = filePoint(x, y);
    // Moved on in both modes, so that successive calls draw a connected path.
    lineStart_ = to;
    if (!LineBuffering()) {
        flushState();
        writer_->writeRecord<opLineTo>(to);
        return;
    }
    TBufferedLine line;
    line.pen = Pen();
    line.order = lines_.size();
    // Compared exactly, in file coordinates. A line of zero length matches here and is kept as a
    // horizontal one.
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
        // A slanted line cannot be merged, so it is written at once, ahead of the buffered lines.
        // Its start is included because MoveTo wrote none.
        flushState();
        writeLine(from, to);
        return;
    }
    lines_.push_back(line);
}

// Runs as the page closes, so buffered lines come after the page's other drawing. Lines are sorted
// into groups, joined within each group, put back into drawing order with the vertical ones first,
// and written with their own pens.
void TReportFiler::writeBufferedLines() {
    if (lines_.empty()) {
        return;
    }
    // Group lines of one direction and pen that lie on one line; within a group, join the
    // spans that touch or overlap. Each merged line keeps the place of its first member.
    auto key = [](const TBufferedLine& line) {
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
        while (groupEnd < sorted.size() && key(sorted[groupEnd]) == key(sorted[groupStart]) &&
               sorted[groupEnd].at - sorted[groupStart].at <= kLineTolerance) {
            ++groupEnd;
        }
        std::vector<TBufferedLine> group(sorted.begin() + static_cast<std::ptrdiff_t>(groupStart),
                                         sorted.begin() + static_cast<std::ptrdiff_t>(groupEnd));
        // The first sort put position before start, and positions within a group may differ
        // slightly, so the spans must be ordered by start again before they can be joined in one
        // pass.
        std::ranges::sort(group, {}, &TBufferedLine::from);
        TBufferedLine current = group.front();
        for (std::size_t i = 1; i < group.size(); ++i) {
            // Spans 1 to 3, 2 to 4 and 5 to 6 become 1 to 4 and 5 to 6. Taking the larger end
            // keeps a short span inside a longer one from cutting it off.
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
    std::ranges::sort(merged, [](const TBufferedLine& a, const TBufferedLine& b) {
        return std::tuple(!a.vertical, a.order) < std::tuple(!b.vertical, b.order);
    });
    for (const TBufferedLine& line : merged) {
        // Compared with the pen last written rather than the report's current pen, so neighbouring
        // lines with equal pens share one set of pen records.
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

template <TRecordCode Code>
void TReportFiler::writeRadialShape(double x1, double y1, double x2, double y2, double x3,
                                    double y3, double x4, double y4) {
    if (beginRecord()) {
        writer_->writeRecord<Code>(filePoint(x1, y1), filePoint(x2, y2), filePoint(x3, y3),
                                   filePoint(x4, y4));
    }
}

void TReportFiler::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
    writeRadialShape<opArc>(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TReportFiler::Chord(double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4) {
    writeRadialShape<opChord>(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TReportFiler::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
    writeRadialShape<opPie>(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TReportFiler::BrushCopy(const TPageRect& dest, const TGraphicRef& bitmap,
                             const TPageRect& source, std::int32_t color) {
    if (!beginRecord()) {
        return;
    }
    const TGraphicField graphic = graphicField(bitmap);
    const auto at =
        writer_->writeRecord<opBrushCopy>(graphic, fileRect(dest), fileRect(source), color);
    graphicWritten(graphic, at[0]);
}

// Copying from another surface cannot be recorded, so the call fails whether or not a page is
// open.
void TReportFiler::CopyRect(const TPageRect&, std::int32_t, const TPageRect&) {
    throw platform::EReportError(std::string(kMsgCopyRectNotSupported));
}

void TReportFiler::Draw(double x, double y, const TGraphicRef& graphic) {
    if (!beginRecord()) {
        return;
    }
    const TGraphicField field = graphicField(graphic);
    // The first offset returned is that of the graphic field, which a slot registered after this
    // drawing will refer to.
    graphicWritten(field, writer_->writeRecord<opDraw>(field, filePoint(x, y))[0]);
}

void TReportFiler::DrawFocusRect(const TPageRect& rect) {
    if (beginRecord()) {
        writer_->writeRecord<opDrawFocusRect>(fileRect(rect));
    }
}

void TReportFiler::Ellipse(double x1, double y1, double x2, double y2) {
    if (beginRecord()) {
        writer_->writeRecord<opEllipse>(filePoint(x1, y1), filePoint(x2, y2));
    }
}

void TReportFiler::FillRect(const TPageRect& rect) {
    if (beginRecord()) {
        writer_->writeRecord<opFillRect>(fileRect(rect));
    }
}

void TReportFiler::FloodFill(double x, double y, std::int32_t color, TFloodFillStyle style) {
    if (beginRecord()) {
        writer_->writeRecord<opFloodFill>(filePoint(x, y), color, std::int32_t{style});
    }
}

void TReportFiler::FrameRect(const TPageRect& rect) {
    if (beginRecord()) {
        writer_->writeRecord<opFrameRect>(fileRect(rect));
    }
}

std::vector<TPagePoint> TReportFiler::filePoints(std::span<const TPagePoint> points) const {
    std::vector<TPagePoint> converted;
    converted.reserve(points.size());
    for (const TPagePoint& point : points) {
        converted.push_back(filePoint(point.x, point.y));
    }
    return converted;
}

void TReportFiler::Polygon(std::span<const TPagePoint> points) {
    // A reader takes the stored number as the count less one and rejects a negative one, so an
    // empty list has no valid form and is left out.
    if (!points.empty() && beginRecord()) {
        writer_->writeRecord<opPolygon>(std::span<const TPagePoint>(filePoints(points)));
    }
}

void TReportFiler::Polyline(std::span<const TPagePoint> points) {
    if (!points.empty() && beginRecord()) {
        writer_->writeRecord<opPolyline>(std::span<const TPagePoint>(filePoints(points)));
    }
}

void TReportFiler::BitmapAtScale(const TGraphicRef& bitmap, double x, double y, double scaleX,
                                 double scaleY) {
    if (!beginRecord()) {
        return;
    }
    const TGraphicField graphic = graphicField(bitmap);
    const auto at = writer_->writeRecord<opBitmapAtScale>(
        graphic, filePoint(x, y), static_cast<float>(scaleX), static_cast<float>(scaleY));
    graphicWritten(graphic, at[0]);
}

void TReportFiler::BitmapInRect(const TGraphicRef& bitmap, double x1, double y1, double x2,
                                double y2) {
    if (!beginRecord()) {
        return;
    }
    const TGraphicField graphic = graphicField(bitmap);
    const auto at =
        writer_->writeRecord<opBitmapInRect>(graphic, filePoint(x1, y1), filePoint(x2, y2));
    graphicWritten(graphic, at[0]);
}

void TReportFiler::DecodedImageInRect(std::span<const std::uint8_t> data,
                                      std::string_view imageType, double x1, double y1, double x2,
                                      double y2) {
    requireStorable(imageType);
    if (beginRecord()) {
        writer_->writeRecord<opEncodedImage>(data, imageType, filePoint(x1, y1), filePoint(x2, y2));
    }
}

void TReportFiler::Rectangle(double x1, double y1, double x2, double y2) {
    if (beginRecord()) {
        writer_->writeRecord<opRectangle>(filePoint(x1, y1), filePoint(x2, y2));
    }
}

void TReportFiler::RoundRect(double x1, double y1, double x2, double y2, double cornerWidth,
                             double cornerHeight) {
    if (beginRecord()) {
        writer_->writeRecord<opRoundRect>(filePoint(x1, y1), filePoint(x2, y2),
                                          static_cast<float>(cornerWidth / UnitsFactor()),
                                          static_cast<float>(cornerHeight / UnitsFactor()));
    }
}

void TReportFiler::ShadeBox(double x1, double y1, double x2, double y2) {
    if (beginRecord()) {
        writer_->writeRecord<opShadeBox>(filePoint(x1, y1), filePoint(x2, y2));
    }
}

void TReportFiler::StretchDraw(const TPageRect& rect, const TGraphicRef& graphic) {
    if (!beginRecord()) {
        return;
    }
    const TGraphicField field = graphicField(graphic);
    graphicWritten(field, writer_->writeRecord<opStretchDraw>(field, fileRect(rect))[0]);
}

// --- Text ------------------------------------------------------------------------------------

bool TReportFiler::writesPositioned(std::string_view text) const {
    return accuracyMethod_ == amPositioning && text.find(' ') != std::string_view::npos &&
           !HasFontCodes(text) && text.find(kTokenLead) == std::string_view::npos &&
           Font().Rotation == 0;
}

// The width must already be in file inches with the scale applied; the position is still in report
// units and is converted here.
void TReportFiler::writeJustifiedText(std::string_view text, double left, double width) {
    writer_->writeRecord<opJustifiedText>(static_cast<float>(fileY(LineY())), text,
                                          static_cast<float>(fileX(left)),
                                          static_cast<float>(width));
}

template <TRecordCode Code>
void TReportFiler::writeTextRecord(std::string_view text, double x) {
    // Checked before BeginDrawing, so a text that is too long fails on a page outside the range as
    // well.
    requireStorable(text);
    if (!BeginDrawing()) {
        return;
    }
    flushState();
    // The width in report units moves the current position to the text's right end. For x = 10 and
    // width 4, centred text starts at 8 and ends at 12, right-aligned text runs from 6 to 10, and
    // left-aligned text from 10 to 14.
    const double width = TextWidth(text);
    double left = x;
    if constexpr (Code == opTextCenter) {
        left = x - width / 2;
        SetCurrentX(x + width / 2);
    } else if constexpr (Code == opTextRight) {
        left = x - width;
        SetCurrentX(x);
    } else {
        SetCurrentX(x + width);
    }
    if (writesPositioned(text)) {
        // The reader spreads the words over the width measured here, so word positions do
        // not depend on the reader's fonts.
        writeJustifiedText(text, left, measuredInches(text) * ScaleX() / 100);
        return;
    }
    // Here the anchor x is stored, not the left edge: a reader aligns the text itself, using the
    // width it measures.
    writer_->writeRecord<Code>(static_cast<float>(fileY(LineY())), text,
                               static_cast<float>(fileX(x)));
    if (HasFontCodes(text)) {
        // The reader keeps the font its codes make after the text; so does the report, or
        // the next change would be measured against a font the reader does not have.
        for (const TFontCodeRun& run : SplitFontCodeRuns(text)) {
            ApplyFontCodes(run.codes);
        }
        written().font = Font();
    }
}

void TReportFiler::TextCentered(std::string_view text, double x) {
    writeTextRecord<opTextCenter>(text, x);
}

void TReportFiler::TextFromLeft(std::string_view text, double x) {
    writeTextRecord<opTextLeft>(text, x);
}

void TReportFiler::TextToRight(std::string_view text, double x) {
    writeTextRecord<opTextRight>(text, x);
}

void TReportFiler::TextJustified(std::string_view text, double x, double width) {
    requireStorable(text);
    if (!BeginDrawing()) {
        return;
    }
    flushState();
    // The width is the caller's own, so it is converted from report units and nothing is measured.
    writeJustifiedText(text, x, fileWidth(width));
    SetCurrentX(x + width);
}

void TReportFiler::TextRect(const TPageRect& clip, double x, double y, std::string_view text) {
    requireStorable(text);
    if (beginRecord()) {
        writer_->writeRecord<opClippedText>(fileRect(clip), filePoint(x, y), text);
    }
}

// Device data does not depend on pen, brush or font, so no state is flushed; pending changes go
// out with the next drawing record.
void TReportFiler::SendDeviceData(std::string_view data) {
    requireStorable(data);
    if (BeginDrawing()) {
        writer_->writeRecord<opDeviceData>(data);
    }
}

void TReportFiler::SendDeviceDataBlock(std::span<const std::uint8_t> data) {
    if (BeginDrawing()) {
        writer_->writeRecord<opDeviceDataBlock>(data);
    }
}

void TReportFiler::SelectBinByName(std::string_view name) {
    requireStorable(name);
    if (BeginDrawing()) {
        writer_->writeRecord<opSelectBin>(name);
    }
}

// --- Variables -------------------------------------------------------------------------------

void TReportFiler::writeVariableValue(std::string_view name, std::string_view value) {
    TVariableSlots::Slot& slot = variableSlots_->get(name);
    const auto length = static_cast<std::uint8_t>(value.size());
    const auto at = writer_->writeRecord<opVariable>(
        name, TVariableField{length, length, std::nullopt, bytesOf(value)});
    // The second offset belongs to the variable field, after the name.
    slot.direct = at[1];
    slot.unwritten = false;
}

// Overwrites a placeholder from its slot byte on, so the value replaces the link and the unused
// bytes. The value must fit into kPlaceholderSlot bytes, or it would run into the records that
// follow.
void TReportFiler::patchPlaceholder(std::int64_t at, std::string_view value) {
    const std::int64_t end = out_->position();
    out_->seek(at);
    writer_->writeU8(kPlaceholderSlot);
    writer_->writeU8(static_cast<std::uint8_t>(value.size()));
    writer_->writeBytes(bytesOf(value));
    // Without returning to the end, the next record would overwrite the ones after the
    // placeholder.
    out_->seek(end);
}

// Fills a waiting placeholder and records the new value for what follows. Say page 1 left a
// placeholder at 1000 and page 2 linked to it: setting "7" on page 2 patches offset 1000, which
// serves both pages, and writes a direct value at, say, 1800. Page 3 then opens with the link
// -1800.
void TReportFiler::SetVariable(std::string_view name, std::string_view value) {
    requireStorable(name);
    TBaseReport::SetVariable(name, value);
    // Read back from the base, so the file receives the value as the report holds it.
    const std::string stored = GetVariable(name);
    TVariableSlots::Slot& slot = variableSlots_->get(name);
    if (!Printing()) {
        slot.unwritten = true;
        return;
    }
    if (slot.placeholder != 0) {
        patchPlaceholder(slot.placeholder, stored);
        slot.placeholder = 0;
    }
    if (pageOpen_) {
        writeVariableValue(name, stored);
    } else {
        // With no page open there is nowhere to put the record; the next written page opens with
        // the value.
        slot.unwritten = true;
    }
}

// Returns the token to place in a text and sees to it that the file has a placeholder a later
// SetVariable can fill. This lets a text show a value that is not known until later in the report.
std::string TReportFiler::VariableReference(std::string_view name) {
    requireStorable(name);
    std::string token = TBaseReport::VariableReference(name);
    if (!Printing() || !pageOpen_) {
        return token;
    }
    TVariableSlots::Slot& slot = variableSlots_->get(name);
    // One waiting placeholder per variable is enough: later pages link to it, and a single patch
    // serves them all.
    if (slot.placeholder != 0) {
        return token;
    }
    if (slot.unwritten) {
        // The current value has not reached the file yet; it is what the placeholder links to.
        writeVariableValue(name, GetVariable(name));
    }
    // The link takes the first four bytes of the slot and zeros fill the rest, reserving the full
    // length for the later value. Without an earlier direct value the link is 0.
    const std::array<std::uint8_t, kPlaceholderSlot - 4> unused{};
    const auto at = writer_->writeRecord<opVariable>(
        name, TVariableField{kPlaceholderSlot, kVariableLinkToPlaceholder, offset32(slot.direct),
                             unused});
    slot.placeholder = at[1];
    return token;
}

} // namespace snapshot
