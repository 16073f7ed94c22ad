/*
 * Words the conversion failure, quoting the rejected text unchanged between single quotes.
 */
#include "platform/core/Errors.h"

namespace platform {

EConvertError EConvertError::invalidInteger(const std::string& text) {
    return EConvertError("'" + text + "' is not a valid integer value");
}

} // namespace platform
