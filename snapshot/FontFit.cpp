#include "snapshot/FontFit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace snapshot {

namespace {

/// A font is at least one pixel high: below that a step changes nothing.
int stepDown(int pixels) {
    return std::max(1, pixels - 1);
}

/// Widths measured so far, by pixel height.
class Probes {
public:
    explicit Probes(const std::function<double(int)>& widthAt)
        : widthAt_(widthAt) {}

    double at(int pixels) {
        auto found = widths_.find(pixels);
        if (found == widths_.end()) {
            found = widths_.emplace(pixels, widthAt_(pixels)).first;
        }
        return found->second;
    }
    /// Whether the measured widths grow in proportion to the height, each within `tolerance`
    /// of the start's width scaled to its height, and a pixel of height adds more than the
    /// tolerance can take away twice: then no height between two probes can measure as wide
    /// as the one above it, and the walk would have made a gain at every step.
    bool proportional(int startPixels, double tolerance) const {
        const double perPixel = widths_.at(startPixels) / startPixels;
        if (!(perPixel > 3 * tolerance)) {
            return false;
        }
        for (const auto& [pixels, width] : widths_) {
            if (!(std::abs(width - perPixel * pixels) <= tolerance)) {
                return false;
            }
        }
        return true;
    }

private:
    const std::function<double(int)>& widthAt_;
    std::map<int, double> widths_;
};

std::optional<int> walk(int startPixels, double sampleWidth, Probes& probes) {
    int pixels = startPixels;
    double width = probes.at(pixels);
    for (int step = 0; step < kMaxFitSteps && width > sampleWidth; ++step) {
        const int smaller = stepDown(pixels);
        const double narrower = smaller == pixels ? width : probes.at(smaller);
        if (narrower >= width) {
            return startPixels;
        }
        pixels = smaller;
        width = narrower;
    }
    if (pixels == startPixels) {
        return std::nullopt;
    }
    return pixels;
}

} // namespace

std::optional<int> WalkedPixelHeight(int startPixels, double sampleWidth,
                                     const std::function<double(int pixels)>& widthAt) {
    Probes probes(widthAt);
    return walk(startPixels, sampleWidth, probes);
}

std::optional<int> FittedPixelHeight(int startPixels, double sampleWidth, double tolerance,
                                     const std::function<double(int pixels)>& widthAt) {
    Probes probes(widthAt);
    const double startWidth = probes.at(startPixels);
    if (!(startWidth > sampleWidth)) {
        return std::nullopt;
    }
    // The walk can end no lower than this; at one pixel it has nowhere left to go.
    const int floor = std::max(1, startPixels - kMaxFitSteps);
    const auto fits = [&](int pixels) {
        return !(probes.at(pixels) > sampleWidth);
    };
    // Bisect between a height that fits (low) and one that does not (high), starting where the
    // sample would fit if its width were proportional to the height. Below the floor counts as
    // fitting without a measurement.
    int low = floor - 1;
    int high = startPixels;
    if (floor < startPixels) {
        const double guess = std::floor(startPixels * sampleWidth / startWidth);
        const int first = static_cast<int>(std::clamp<double>(guess, floor, startPixels - 1));
        if (fits(first)) {
            low = first;
            if (first + 1 < high && !fits(first + 1)) {
                high = first + 1;
            }
        } else {
            high = first;
            if (first - 1 >= floor && fits(first - 1)) {
                low = first - 1;
            }
        }
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            (fits(middle) ? low : high) = middle;
        }
    }
    std::optional<int> result = low;
    if (low < floor) {
        // No height on the way fits: the walk stops after its last step, or gives up at one
        // pixel.
        result = floor == startPixels - kMaxFitSteps ? floor : startPixels;
    }
    if (!probes.proportional(startPixels, tolerance)) {
        return walk(startPixels, sampleWidth, probes);
    }
    return result;
}

} // namespace snapshot
