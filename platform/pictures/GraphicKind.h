// The kind byte of a graphic block: which picture class its data loads into.
#pragma once

#include <cstdint>

namespace platform {

/// The kind byte of a graphic block (without its reference flag). gkOther names data no
/// picture class loads; createGraphic() gives no picture for it.
enum TGraphicKind : std::uint8_t {
    gkBitmap = 1,
    gkMetafile = 2,
    gkIcon = 3,
    gkOther = 4,
};

} // namespace platform
