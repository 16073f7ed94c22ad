/*
 * Joins a wrapper to its inner surface's drawing state at construction.
 */
#include "platform/gdi/ForwardingSurface.h"

namespace platform::gdi {

ForwardingSurface::ForwardingSurface(Surface& inner)
    : inner_(inner) {
    state_ = inner.state_;
}

} // namespace platform::gdi
