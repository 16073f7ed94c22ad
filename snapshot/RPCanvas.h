// TCanvasReport: the report that draws. Every drawing operation of TBaseReport is carried out on
// the output device's surface, in device pixels: coordinates converted, ellipses and rectangles
// placed by the frame mode, fonts realised lazily and cached for the run, texts placed on the
// current line by their alignment and vertical reference, bitmaps stretched.
//
// Texts are Windows-1252 inside the engine; they become UTF-8 only when handed to the surface.
// Colours with the top bit set are system colours and resolve through a fixed table
// (SystemColors.h).
//
// The pen, brush and background colour of the report are put on the surface just before a
// drawing call needs them, so a state change alone never touches the surface.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "snapshot/DrawingOperations.h"
#include "snapshot/RPBase.h"

#include <functional>
#include <list>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {
class TBitmap;
class TStream;
namespace gdi {
class Surface;
}
} // namespace platform

namespace snapshot {

/// How much smaller superscript and subscript are drawn than the font's height.
inline constexpr double kSuperscriptDivisor = 1.667;

class TCanvasReport : public TBaseReport {
public:
    /// Decodes the image data of an encoded-image record into `bitmap`.
    using TDecodeImageEvent =
        std::function<void(TCanvasReport& sender, platform::TStream& imageStream,
                           std::string_view imageType, platform::TBitmap& bitmap)>;
    /// Told of every text operation that is carried out, with the text as it is drawn (font
    /// code groups removed), in Windows-1252.
    using TTextOutputEvent = std::function<void(std::string_view text)>;

    TCanvasReport();
    ~TCanvasReport() override;

    /// The surface of the output device; none on a device that cannot draw.
    platform::gdi::Surface* Canvas() const;

    TDecodeImageEvent OnDecodeImage;
    TTextOutputEvent OnTextOutput;

    // --- Run ----------------------------------------------------------------------------------

    void BeginDoc() override;
    /// Deletes the run's cached fonts.
    void EndDoc() override;

    /// Fonts realised in this run (each created once).
    std::size_t FontCacheSize() const { return fontCache_.size(); }

    // --- Drawing ------------------------------------------------------------------------------

    // DecodedImageInRect draws only when OnDecodeImage is set: the handler fills a new bitmap
    // from the data, which is then drawn as BitmapInRect does.
    VALMOR_REPORT_DRAWING_OPERATIONS(VALMOR_REPORT_DRAWING_OVERRIDE)

protected:
    /// The run's font, realised on the surface and selected there; created on the first use of
    /// its attributes in the run. Gives false when the platform could not make it (the
    /// surface's previous font then stays in use).
    bool RealiseFont(platform::gdi::Surface& surface);

private:
    struct TCachedFont;
    enum class Align { Left, Center, Right };

    /// The surface when the operation's checks pass and the device can draw; else nullptr.
    platform::gdi::Surface* beginSurfaceDrawing();
    void applyPenAndBrush(platform::gdi::Surface& surface);
    platform::gdi::Point devicePoint(double x, double y) const;
    std::vector<platform::gdi::Point> devicePoints(std::span<const TPagePoint> points) const;
    platform::gdi::Rect deviceRect(const TPageRect& rect) const;
    platform::gdi::Rect deviceBox(double x1, double y1, double x2, double y2) const;
    void notifyText(std::string_view text);

    /// Text on the current line, with or without font code groups.
    void drawAligned(platform::gdi::Surface& surface, std::string_view text, double x, Align align);
    void drawRuns(platform::gdi::Surface& surface, std::string_view text, double x);
    /// A text without font code groups.
    void drawPlain(platform::gdi::Surface& surface, std::string_view text, double x, Align align);
    /// Moves the current position along the text line by `amount` (report units at the zoom,
    /// as text widths are given).
    void advanceBy(double amount);
    void drawJustified(platform::gdi::Surface& surface, std::string_view text, double x,
                       double width);
    void drawBitmapInBox(platform::gdi::Surface& surface, const platform::TBitmap& bitmap,
                         const platform::gdi::Rect& box);
    std::shared_ptr<const platform::gdi::Image32> brushPattern();

    std::list<TCachedFont> fontCache_;
    const TCachedFont* realised_ = nullptr;
    /// The identity of the picture pattern_ was converted from; 0 for none.
    std::uint64_t patternSource_ = 0;
    std::shared_ptr<const platform::gdi::Image32> pattern_;
};

} // namespace snapshot
