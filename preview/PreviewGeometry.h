// The arithmetic of the page preview: how a requested zoom becomes the zoom in force, the zoom
// factors at which the page fills the scroll box's width or fits in it whole, the margin around
// the page and the size of the page bitmap with its shadow and ruler bands.
//
// Everything here is a pure function of the numbers it is given, so the preview control only
// measures its scroll box and the page and leaves the rules to this file.
#pragma once

#include <functional>
#include <optional>

namespace preview {

enum TMarginMethod { mmScaled, mmFixed };

enum TRulerType { rtNone, rtHorizCm, rtVertCm, rtBothCm, rtHorizIn, rtVertIn, rtBothIn };

inline constexpr double kMinZoom = 10;
inline constexpr double kMaxZoom = 200;
/// Requested zooms at or below this select the page width; above it and below 0, the whole page.
inline constexpr double kFitWidthRequest = -1.9;
/// Width of a ruler band in pixels.
inline constexpr int kRulerBandWidth = 20;

/// Nearest integer, halves to the even neighbour.
int RoundEven(double x);

bool HasTopRuler(TRulerType ruler);
bool HasLeftRuler(TRulerType ruler);
bool IsMetricRuler(TRulerType ruler);
/// The left (L) and top (T) ruler band widths.
int LeftBand(TRulerType ruler);
int TopBand(TRulerType ruler);

/// The zoom a requested value `v` gives: a negative value selects a fit (asked for only then),
/// others are clamped to MinZoom..MaxZoom.
double ResolveZoom(double v, const std::function<double()>& fitWidth,
                   const std::function<double()>& fitPage);

/// IncreaseZoom's new request.
double IncreasedZoom(double zoom, int inc);
/// DecreaseZoom's new request; nothing when the zoom is not above the step.
std::optional<double> DecreasedZoom(double zoom, int inc);

/// The scroll box as measured when the preview begins.
struct TScrollBoxMeasure {
    int outerWidth = 0;   ///< SW
    int outerHeight = 0;  ///< SH
    int frameWidth = 0;   ///< BW: outer minus client width
    int frameHeight = 0;  ///< BH: outer minus client height
    int vertBarWidth = 0; ///< VB
};

/// What the fit zooms depend on besides the scroll box.
struct TFitParams {
    TScrollBoxMeasure box;
    int shadowDepth = 0;
    TRulerType ruler = rtNone;
    double pagePixelsX = 0; ///< PX: the page width in pixels at 100 %
    double pagePixelsY = 0; ///< PY
    double marginPercent = 0;
    TMarginMethod marginMethod = mmFixed;
};

/// Percent at which the page fills the scroll box's width, leaving room for a vertical scroll
/// bar when the page then is taller than the box.
double FitWidthZoom(const TFitParams& p);
/// Percent at which the whole page fits in the scroll box.
double FitPageZoom(const TFitParams& p);

/// The margin in pixels around the page bitmap in the scroll box.
int MarginPixels(TMarginMethod method, double pagePixelsX, double marginPercent, double zoom);

/// Size of the page bitmap in the window's pixels.
struct TBitmapSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const TBitmapSize&, const TBitmapSize&) = default;
};
/// The page of `pageWidth` × `pageHeight` inches at `xdpi` × `ydpi` and `zoom` percent, as
/// many pixels a side as PagePixels gives every page image, plus the shadow and the ruler
/// bands. Not bounded: the caller refuses a page whose PagePixels no bitmap can hold first.
TBitmapSize PageBitmapSize(double pageWidth, double pageHeight, double xdpi, double ydpi,
                           double zoom, int shadowDepth, TRulerType ruler);

} // namespace preview
