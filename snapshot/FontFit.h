// Where the fitting of a font to its recorded sample width ends (record 54): the font is made
// smaller a device pixel at a time while the sample is wider than recorded; a step that does
// not make the sample narrower gives up and goes back to the height the record set.
//
// The walk's end is reached without measuring every height on the way: the first probe is the
// height at which the sample would fit if widths grew in proportion to the height, and a
// bisection narrows down from there. A scalable face measures in proportion to its height up
// to rounding; widths that do not (a face of fixed sizes, a device that measures in coarse
// steps) lead to the walk itself.
#pragma once

#include <functional>
#include <optional>

namespace snapshot {

/// The most pixels a fit takes off: a font that must lose more was not the writer's font at
/// all, and the bound keeps a damaged height from a long walk down.
inline constexpr int kMaxFitSteps = 1000;

/// The pixel height the walk from `startPixels` ends at for a recorded width `sampleWidth`,
/// measuring with `widthAt(pixels)` (the sample's width at that height, in inches at 100 %);
/// nullopt when the sample fits at the start and the font stays as it is. `startPixels` is
/// returned when the walk gives up. `tolerance` is how far (in the same inches) a measured
/// width may lie from a width exactly in proportion to the height, through rounding alone;
/// widths that stray further are walked.
std::optional<int> FittedPixelHeight(int startPixels, double sampleWidth, double tolerance,
                                     const std::function<double(int pixels)>& widthAt);

/// The same found one pixel at a time, measuring every height on the way.
std::optional<int> WalkedPixelHeight(int startPixels, double sampleWidth,
                                     const std::function<double(int pixels)>& widthAt);

} // namespace snapshot
