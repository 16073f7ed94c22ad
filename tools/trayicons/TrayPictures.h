// The pictures of the check utility's tray icon, painted rather than drawn by hand: a globe
// turning once around and a pair of glancing cartoon eyes, 16 x 16 with transparency.
#pragma once

#include <QImage>

namespace trayicons {

constexpr int kPictureSize = 16;
constexpr int kGlobeFrames = 31;
constexpr int kEyesFrames = 8;

/// The globe turned by `frame` / GlobeFrames of a full turn.
QImage paintGlobe(int frame);

/// The eyes at `frame` of their glance: ahead, to the right, ahead, to the left and back.
QImage paintEyes(int frame);

} // namespace trayicons
