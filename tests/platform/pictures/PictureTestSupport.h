// Rendering helpers for the picture tests: a Qt application for fonts, a raster surface to
// play onto, and pixel reading in the surface's colour format.
#pragma once

#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/Graphic.h"
#include "tests/platform/pictures/PictureBuilders.h"

#include <QImage>

#include <memory>

namespace pictures_test {

/// Makes sure a QGuiApplication exists (fonts and text need one).
void ensureGuiApplication();

/// Loads `bytes` into a new graphic of `kind` and draws it stretched into `dest` on a white
/// surface of width × height pixels.
std::unique_ptr<platform::gdi::RasterSurface> render(int kind, const Bytes& bytes, int width,
                                                     int height, platform::gdi::Rect dest);
/// The same with the destination the whole surface.
std::unique_ptr<platform::gdi::RasterSurface> render(int kind, const Bytes& bytes, int width,
                                                     int height);

/// The share of the pixels of `ours` that differ by more than `reach` in some channel from
/// each of the 3 × 3 pixels around the same place in `reference`: a comparison that forgives
/// smoothed edges and glyphs a pixel away, not missing or misplaced shapes.
double unmatchedShare(const QImage& ours, const QImage& reference, int reach = 64);

/// Counts the pixels of `color` inside `box`.
int countPixels(const platform::gdi::Surface& surface, platform::gdi::Rect box,
                platform::gdi::Color color);

inline constexpr platform::gdi::Color kRed = platform::gdi::rgb(255, 0, 0);
inline constexpr platform::gdi::Color kGreen = platform::gdi::rgb(0, 255, 0);
inline constexpr platform::gdi::Color kBlue = platform::gdi::rgb(0, 0, 255);
inline constexpr platform::gdi::Color kWhite = platform::gdi::rgb(255, 255, 255);
inline constexpr platform::gdi::Color kBlack = platform::gdi::rgb(0, 0, 0);

} // namespace pictures_test
