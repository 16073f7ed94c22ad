#include "claimcheck/TrayIconPictures.h"

namespace claimcheck {

// The build paints these with tools/trayicons and compiles them in as resources.
platform::TImageList GlobePictures() {
    return platform::TImageList::fromFiles(":/claimcheck/tray/globe-%1.png", 31, 2);
}

platform::TImageList EyesPictures() {
    return platform::TImageList::fromFiles(":/claimcheck/tray/eyes-%1.png", 8, 1);
}

} // namespace claimcheck
