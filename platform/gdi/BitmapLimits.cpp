/*
 * Turns the yes-or-no size test of the header into an exception for callers.
 */
#include "platform/gdi/BitmapLimits.h"

#include "platform/core/Errors.h"

#include <string>

namespace platform::gdi {

void checkBitmapSize(double width, double height) {
    if (!bitmapSizeAllowed(width, height)) {
        throw EReportError(std::string(kMsgPageSizeOutOfRange));
    }
}

} // namespace platform::gdi
