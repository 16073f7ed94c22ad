// TBaseReport: the report engine's drawing state, its conversion of page coordinates into
// device pixels, the run checks and the operations every report class replaces.
//
// Two kinds of report derive from it: the canvas, which draws each operation on its output
// device's surface, and the snapshot writer, which turns each operation into a record. The base
// draws nothing; its operations only make the checks every drawing operation begins with, so a
// derived class calls BeginDrawing() first and does its work only when that gives true.
//
// Coordinates given to operations are in report units (inches unless Units says otherwise),
// measured from the top-left corner of the physical page.
#pragma once

#include "devices/RPDevice.h"
#include "snapshot/FontCodes.h"
#include "snapshot/FontRecord.h"
#include "snapshot/RPDefine.h"
#include "snapshot/SnapshotReader.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace snapshot {

/// A picture handed to a drawing operation: the kind of a graphic block (TGraphicKind) and the
/// picture's standard file image. Copies share the bytes, so a canvas can keep the decoded
/// picture of one image by its identity().
class TGraphicRef {
public:
    TGraphicRef() = default;
    TGraphicRef(std::uint8_t kind, std::vector<std::uint8_t> data)
        : kind_(kind)
        , data_(std::make_shared<const std::vector<std::uint8_t>>(std::move(data)))
        , serial_(nextSerial()) {}
    /// The picture of a block read from a snapshot.
    explicit TGraphicRef(TGraphicBlock block)
        : TGraphicRef(block.kind, std::move(block.data)) {}

    std::uint8_t kind() const { return kind_; }
    std::span<const std::uint8_t> data() const {
        return data_ ? std::span<const std::uint8_t>(*data_) : std::span<const std::uint8_t>();
    }
    bool empty() const { return !data_; }
    /// A number given to each picture when it is made and shared by its copies; no other
    /// picture of the program's life gets it, not even one made after this one was released
    /// (the bytes' address may be handed out again, this number is not). 0 when empty.
    std::uint64_t identity() const { return data_ ? serial_ : 0; }

    /// Same kind and same bytes.
    friend bool operator==(const TGraphicRef& a, const TGraphicRef& b);

private:
    static std::uint64_t nextSerial();

    std::uint8_t kind_ = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> data_;
    std::uint64_t serial_ = 0;
};

struct TPenState {
    std::int32_t Color = 0;
    TPenMode Mode = pmCopy;
    TPenStyle Style = psSolid;
    /// Device pixels.
    int Width = 1;
    friend bool operator==(const TPenState&, const TPenState&) = default;
};

struct TBrushState {
    std::int32_t Color = 0xFFFFFF;
    TBrushStyle Style = bsSolid;
    /// The pattern bitmap; empty when the brush has none.
    TGraphicRef Bitmap;
    friend bool operator==(const TBrushState&, const TBrushState&) = default;
};

/// A rectangle in device pixels, right and bottom as the shape's second corner.
struct TDeviceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const TDeviceRect&, const TDeviceRect&) = default;
};

/// The box Ellipse() and Rectangle() are drawn in for corners already ordered and converted,
/// so that the outline of a `penWidth`-pixel pen lies against the corners as the frame mode
/// asks (inset: the whole outline within them).
TDeviceRect FrameAdjustedBox(const TDeviceRect& ordered, int penWidth, TPenStyle penStyle,
                             TFrameMode frameMode);

/// Device pixels from a value in pixels: nearest integer, halves to the even neighbour, held
/// within a range far beyond any page (damaged input cannot overflow what is done with it).
int RoundToDevicePixels(double pixels);

/// The destination kinds a drawing operation may be carried out for.
using TDestinationFilter = std::bitset<5>;

inline constexpr int kMaxGraphicSlots = 10;
/// Variable values longer than this are cut.
inline constexpr std::size_t kMaxVariableValueLength = kMaxVariableSlot;

class TBaseReport {
public:
    TBaseReport();
    virtual ~TBaseReport();
    TBaseReport(const TBaseReport&) = delete;
    TBaseReport& operator=(const TBaseReport&) = delete;

    // --- Output device ------------------------------------------------------------------------

    /// The device that gives resolution and text widths; not owned. Without one (nullptr) the
    /// report uses a neutral base device. Refused while a run is active.
    void SetDevice(preview::TRPBaseDevice* device);
    preview::TRPBaseDevice& Device() const { return *device_; }

    /// Where this class's drawing goes; fixed by the class.
    virtual TDestination DestinationKind() const = 0;

    // --- Geometry -----------------------------------------------------------------------------

    double XDPI() const { return xdpi_; }
    double YDPI() const { return ydpi_; }
    void SetResolution(double xdpi, double ydpi);
    /// Percent.
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom) { zoom_ = zoom; }
    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }
    virtual void SetScaleX(double percent) { scaleX_ = percent; }
    virtual void SetScaleY(double percent) { scaleY_ = percent; }
    /// Inches added to every coordinate before scaling.
    double OriginX() const { return originX_; }
    double OriginY() const { return originY_; }
    void SetOrigin(double x, double y);
    /// The printer's physical offsets in inches.
    void SetUnprintable(double left, double top, double right, double bottom);
    /// Pixels added after the conversion.
    void SetDeviceOrigin(int x, int y);
    TUnits Units() const { return units_; }
    /// Units per inch.
    double UnitsFactor() const { return unitsFactor_; }
    /// Sets the units and their factor; unUser keeps the factor that is set.
    void SetUnits(TUnits units);
    /// A positive factor; makes the units unUser.
    void SetUnitsFactor(double unitsPerInch);

    /// Page inches to device pixels: scaled, zoomed, offset by the unprintable edge, rounded to
    /// the nearest pixel with halves to the even neighbour, then moved by the device origin.
    int InchesToDeviceX(double x) const;
    int InchesToDeviceY(double y) const;
    int UnitsToDeviceX(double x) const { return InchesToDeviceX(x / unitsFactor_); }
    int UnitsToDeviceY(double y) const { return InchesToDeviceY(y / unitsFactor_); }
    /// Both corners converted, in the order given.
    TDeviceRect UnitsToDevice(const TPageRect& rect) const;

    // --- Drawing state ------------------------------------------------------------------------

    const TPenState& Pen() const { return pen_; }
    void SetPen(const TPenState& pen) { pen_ = pen; }
    void SetPenColor(std::int32_t color) { pen_.Color = color; }
    void SetPenMode(TPenMode mode) { pen_.Mode = mode; }
    void SetPenStyle(TPenStyle style) { pen_.Style = style; }
    void SetPenWidth(int pixels) { pen_.Width = pixels; }

    const TBrushState& Brush() const { return brush_; }
    void SetBrushColor(std::int32_t color) { brush_.Color = color; }
    void SetBrushStyle(TBrushStyle style) { brush_.Style = style; }
    void SetBrushBitmap(TGraphicRef bitmap) { brush_.Bitmap = std::move(bitmap); }

    const TFontRecord& Font() const { return font_; }
    /// Replaces the whole record (height through SetFontHeight's rule).
    void SetFont(const TFontRecord& font);
    void SetFontName(std::string_view name);
    void SetFontColor(std::int32_t color);
    void SetFontPitch(TFontPitch pitch);
    void SetFontCharset(std::uint8_t charSet);
    /// Points.
    void SetFontSize(double points);
    /// Inches, kept exactly (the writer records what it was given).
    void SetFontHeight(double inches);
    /// Inches, stored the way the platform font object holds a height: in whole device pixels
    /// at the current resolution and zoom (at least one), the record's height and size taken
    /// back from them.
    /// Playback sets heights read from a snapshot this way.
    void SetFontHeightAsDevice(double inches);
    void SetFontBold(bool on);
    void SetFontItalic(bool on);
    void SetFontUnderline(bool on);
    void SetFontStrikeOut(bool on);
    /// Turning one on turns the other off.
    void SetFontSuperscript(bool on);
    void SetFontSubscript(bool on);
    void SetFontRotation(int degrees);
    void SetFontAlign(TFontAlign align);
    /// Ascent, descent and internal leading in inches at 100 %, as the canvas measured them.
    void SetFontMetrics(double ascent, double descent, double internalLeading);
    /// The font object's character height in whole device pixels.
    int FontHeightPixels() const;
    /// Set by every font change; the canvas clears it when it has realised the font.
    bool FontChangedFlag() const { return fontChanged_; }
    void ClearFontChanged() { fontChanged_ = false; }
    /// Applies a run's font codes in order (bold, italic, ..., reset); unknown letters and
    /// values that are no number leave the font as it is.
    void ApplyFontCodes(std::span<const TFontCode> codes);
    /// The font as the output device measures it.
    preview::TRPTextFont TextFont() const;

    /// Text line position in report units.
    double CurrentX() const;
    double LineY() const { return lineY_; }
    void SetCurrentX(double x);
    void SetLineY(double y) { lineY_ = y; }
    void GotoXY(double x, double y);
    /// Inches: extent above and below the text line, and the line spacing.
    double LineAscent() const { return lineAscent_; }
    double LineDescent() const { return lineDescent_; }
    double LineHeight() const { return lineHeight_; }
    void SetLineMetrics(double ascent, double descent, double height);
    /// Back to the metrics of the current font.
    virtual void ResetLineMetrics();

    TBKMode TextBKMode() const { return textBKMode_; }
    virtual void SetTextBKMode(TBKMode mode) { textBKMode_ = mode; }
    std::int32_t BkColor() const { return bkColor_; }
    virtual void SetBkColor(std::int32_t color) { bkColor_ = color; }
    TFrameMode FrameMode() const { return frameMode_; }
    virtual void SetFrameMode(TFrameMode mode) { frameMode_ = mode; }
    bool BitmapAndMode() const { return bitmapAndMode_; }
    virtual void SetBitmapAndMode(bool on) { bitmapAndMode_ = on; }
    TOrientation Orientation() const { return orientation_; }
    virtual void SetOrientation(TOrientation orientation) { orientation_ = orientation; }

    const TDestinationFilter& DestinationFilter() const { return destinationFilter_; }
    void SetDestinationFilter(const TDestinationFilter& filter) { destinationFilter_ = filter; }
    /// Only the screen preview draws what follows; only printers; everyone again.
    virtual void OnlyPreview();
    virtual void OnlyPrinter();
    virtual void AnyDestination();

    bool LineBuffering() const { return lineBuffering_; }
    void SetLineBuffering(bool on) { lineBuffering_ = on; }

    // --- Run ----------------------------------------------------------------------------------

    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }
    /// Marks the run aborted; the next drawing operation ends it silently.
    void Abort() { aborted_ = true; }

    /// Starts a run: resolution from the device, font marked changed. Fails while a run is
    /// active.
    virtual void BeginDoc();
    /// Ends the run.
    virtual void EndDoc();
    virtual void NewPage();

    // --- Drawing operations -------------------------------------------------------------------

    virtual void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4);
    virtual void BrushCopy(const TPageRect& dest, const TGraphicRef& bitmap,
                           const TPageRect& source, std::int32_t color);
    virtual void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4);
    /// Copies from another drawing surface, named by `surface`.
    virtual void CopyRect(const TPageRect& dest, std::int32_t surface, const TPageRect& source);
    virtual void Draw(double x, double y, const TGraphicRef& graphic);
    virtual void DrawFocusRect(const TPageRect& rect);
    virtual void Ellipse(double x1, double y1, double x2, double y2);
    virtual void FillRect(const TPageRect& rect);
    virtual void FloodFill(double x, double y, std::int32_t color, TFloodFillStyle style);
    virtual void FrameRect(const TPageRect& rect);
    virtual void LineTo(double x, double y);
    virtual void MoveTo(double x, double y);
    virtual void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4);
    virtual void Polygon(std::span<const TPagePoint> points);
    virtual void Polyline(std::span<const TPagePoint> points);
    /// The bitmap's top-left at (x, y), drawn its width × scaleX by its height × scaleY device
    /// pixels.
    virtual void BitmapAtScale(const TGraphicRef& bitmap, double x, double y, double scaleX,
                               double scaleY);
    virtual void BitmapInRect(const TGraphicRef& bitmap, double x1, double y1, double x2,
                              double y2);
    /// Image data in a format named by `imageType`, decoded by the host.
    virtual void DecodedImageInRect(std::span<const std::uint8_t> data, std::string_view imageType,
                                    double x1, double y1, double x2, double y2);
    virtual void Rectangle(double x1, double y1, double x2, double y2);
    /// Corner width and height in report units, not scaled.
    virtual void RoundRect(double x1, double y1, double x2, double y2, double cornerWidth,
                           double cornerHeight);
    virtual void ShadeBox(double x1, double y1, double x2, double y2);
    virtual void StretchDraw(const TPageRect& rect, const TGraphicRef& graphic);
    /// Text with its baseline starting at (x, y), clipped to `clip`.
    virtual void TextRect(const TPageRect& clip, double x, double y, std::string_view text);
    /// Texts on the current line (LineY): centred on, starting at, or ending at x.
    virtual void TextCentered(std::string_view text, double x);
    virtual void TextFromLeft(std::string_view text, double x);
    virtual void TextToRight(std::string_view text, double x);
    /// Text from x whose words are spread to fill `width`.
    virtual void TextJustified(std::string_view text, double x, double width);
    virtual void SendDeviceData(std::string_view data);
    virtual void SendDeviceDataBlock(std::span<const std::uint8_t> data);
    virtual void SelectBinByName(std::string_view name);

    /// Graphic slots 1 to MaxGraphicSlots (used by the writer to store a picture once).
    virtual void RegisterGraphic(int index);
    virtual void ReuseGraphic(int index);
    virtual void UnregisterGraphic(int index);

    /// Width of a text in report units in the current font (font codes applied run by run).
    virtual double TextWidth(std::string_view text);
    /// The same in device pixels, at least 0.
    int TextWidthPixels(std::string_view text);

    // --- Variables ----------------------------------------------------------------------------

    /// The token that stands for the variable in a text.
    virtual std::string VariableReference(std::string_view name);
    /// Values are cut to MaxVariableValueLength bytes.
    virtual void SetVariable(std::string_view name, std::string_view value);
    virtual std::string GetVariable(std::string_view name) const;

protected:
    /// Fails unless a run is active; after an abort ends the run and fails silently.
    void CheckPrinting();
    /// The checks every drawing operation begins with; true when it is to be carried out
    /// (not on a skipped page, and this class's destination is in the filter).
    bool BeginDrawing();
    /// Fails while a run is active (for settings that are fixed during a run).
    void CheckNotPrinting() const;
    /// Checks a graphic slot index, failing with the operation's message.
    static void CheckGraphicIndex(std::string_view operation, int index);
    /// Called on every change of the font record.
    virtual void FontChanged() { fontChanged_ = true; }

    void setPageSkipped(bool on) { pageSkipped_ = on; }
    const std::map<std::string, std::string, std::less<>>& variables() const { return variables_; }
    /// Moves CurrentX past `share` of the width TextWidth() gives `text` (a run without font
    /// codes) in the current upright font. The text is measured when the position is next
    /// read: most texts are placed by position, and measuring one costs as much as drawing it.
    void AdvancePastText(std::string_view text, double share);
    /// Measures an advance still owed to CurrentX while the device can measure it as it
    /// could when the text was drawn (before its page or its measuring surface goes).
    void SettleTextAdvance() const;
    /// What a width on the device, in report units, is divided by to move CurrentX.
    double zoomedScaleX() const { return scaleX_ * zoom_ / 10000; }
    /// Sets the current position of MoveTo/LineTo, in report units.
    void setPenPosition(TPagePoint position) { penPosition_ = position; }

private:
    int measureRun(std::string_view text);

    preview::TRPBaseDevice neutralDevice_;
    preview::TRPBaseDevice* device_ = &neutralDevice_;

    double xdpi_ = 300;
    double ydpi_ = 300;
    double zoom_ = 100;
    double scaleX_ = 100;
    double scaleY_ = 100;
    double originX_ = 0;
    double originY_ = 0;
    double unprintableLeft_ = 0;
    double unprintableTop_ = 0;
    double unprintableRight_ = 0;
    double unprintableBottom_ = 0;
    int deviceOriginX_ = 0;
    int deviceOriginY_ = 0;
    TUnits units_ = unInch;
    double unitsFactor_ = 1;

    TPenState pen_;
    TBrushState brush_;
    TFontRecord font_;
    bool fontChanged_ = true;
    /// What a drawn text still adds to currentX_, with everything its width depends on.
    struct PendingAdvance {
        std::string text;
        preview::TRPTextFont font;
        const preview::TRPBaseDevice* device = nullptr;
        // The factors of TextWidth() and of the move as they were when the text was drawn.
        double scaleX = 100;
        double xdpi = 300;
        double unitsFactor = 1;
        double share = 1;
        double zoomedScaleX = 1;
    };
    mutable std::optional<PendingAdvance> pendingAdvance_;
    mutable double currentX_ = 0;
    double lineY_ = 0;
    double lineAscent_ = 0;
    double lineDescent_ = 0;
    double lineHeight_ = 0;
    TBKMode textBKMode_ = bkTransparent;
    std::int32_t bkColor_ = 0xFFFFFF;
    TFrameMode frameMode_ = fmInset;
    bool bitmapAndMode_ = false;
    TOrientation orientation_ = poDefault;
    TDestinationFilter destinationFilter_;
    bool lineBuffering_ = true;
    /// Inches; where text tabs stop inside texts with font codes.
    double tabStep_ = 0.5;
    TPagePoint penPosition_;

    bool printing_ = false;
    bool aborted_ = false;
    bool pageSkipped_ = false;

    std::map<std::string, std::string, std::less<>> variables_;
};

} // namespace snapshot
