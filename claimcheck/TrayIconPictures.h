// The two picture lists of the tray icon, compiled into the program.
#pragma once

#include "platform/tray/ImageList.h"

namespace claimcheck {

/// 31 pictures of a globe turning once around, one step a picture (`ImageList2`).
platform::TImageList GlobePictures();

/// 8 pictures of a pair of cartoon eyes glancing ahead, right and left (`ImageList1`).
platform::TImageList EyesPictures();

} // namespace claimcheck
