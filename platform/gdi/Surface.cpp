#include "platform/gdi/Surface.h"

namespace platform::gdi {

// The named ternary codes must agree with the truth tables they stand for.
static_assert(applyRop3(SRCCOPY, 0, 0x123456, 0xABCDEF) == 0x123456);
static_assert(applyRop3(SRCAND, 0, 0x0F0F0F, 0x3C3C3C) == 0x0C0C0C);
static_assert(applyRop3(SRCPAINT, 0, 0x0F0F0F, 0x3C3C3C) == 0x3F3F3F);
static_assert(applyRop3(SRCINVERT, 0, 0x0F0F0F, 0x3C3C3C) == 0x333333);
static_assert(applyRop3(PATCOPY, 0x445566, 0, 0xFFFFFF) == 0x445566);
static_assert(applyRop3(DSTINVERT, 0, 0, 0x00FF00) == 0xFF00FF);
static_assert(rop3UsesSource(SRCCOPY) && !rop3UsesSource(PATCOPY));
static_assert(rop3UsesPattern(PATINVERT) && !rop3UsesPattern(SRCAND));
static_assert(rop3UsesDest(SRCAND) && !rop3UsesDest(SRCCOPY));

} // namespace platform::gdi
