// The drawing operations of the report, listed once for the classes that carry all of them out:
// the canvas draws each on the output device's surface, the writer records each in the snapshot.
// TBaseReport declares them virtual (with their contracts) and only checks the run in them; an
// operation added here must be declared there too, and both derived classes then declare their
// override from this list (each defines it in its .cpp).
#pragma once

// X(name, (parameters)) for every operation, in TBaseReport's order; CopyRect, which only the
// writer replaces, is not listed.
#define VALMOR_REPORT_DRAWING_OPERATIONS(X)                                                        \
    X(Arc,                                                                                         \
      (double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4))    \
    X(BrushCopy, (const TPageRect& dest, const TGraphicRef& bitmap, const TPageRect& source,       \
                  std::int32_t color))                                                             \
    X(Chord,                                                                                       \
      (double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4))    \
    X(Draw, (double x, double y, const TGraphicRef& graphic))                                      \
    X(DrawFocusRect, (const TPageRect& rect))                                                      \
    X(Ellipse, (double x1, double y1, double x2, double y2))                                       \
    X(FillRect, (const TPageRect& rect))                                                           \
    X(FloodFill, (double x, double y, std::int32_t color, TFloodFillStyle style))                  \
    X(FrameRect, (const TPageRect& rect))                                                          \
    X(LineTo, (double x, double y))                                                                \
    X(MoveTo, (double x, double y))                                                                \
    X(Pie,                                                                                         \
      (double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4))    \
    X(Polygon, (std::span<const TPagePoint> points))                                               \
    X(Polyline, (std::span<const TPagePoint> points))                                              \
    X(BitmapAtScale,                                                                               \
      (const TGraphicRef& bitmap, double x, double y, double scaleX, double scaleY))               \
    X(BitmapInRect, (const TGraphicRef& bitmap, double x1, double y1, double x2, double y2))       \
    X(DecodedImageInRect, (std::span<const std::uint8_t> data, std::string_view imageType,         \
                           double x1, double y1, double x2, double y2))                            \
    X(Rectangle, (double x1, double y1, double x2, double y2))                                     \
    X(RoundRect,                                                                                   \
      (double x1, double y1, double x2, double y2, double cornerWidth, double cornerHeight))       \
    X(ShadeBox, (double x1, double y1, double x2, double y2))                                      \
    X(StretchDraw, (const TPageRect& rect, const TGraphicRef& graphic))                            \
    X(TextRect, (const TPageRect& clip, double x, double y, std::string_view text))                \
    X(TextCentered, (std::string_view text, double x))                                             \
    X(TextFromLeft, (std::string_view text, double x))                                             \
    X(TextToRight, (std::string_view text, double x))                                              \
    X(TextJustified, (std::string_view text, double x, double width))

// Inside a class derived from TBaseReport: declares the override of one listed operation.
#define VALMOR_REPORT_DRAWING_OVERRIDE(name, parameters) void name parameters override;
