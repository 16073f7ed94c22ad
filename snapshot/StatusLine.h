// The status line shown before each page of a run, when a status label is attached.
#pragma once

#include "snapshot/RunValues.h"

#include <string>
#include <string_view>

namespace snapshot {

inline constexpr std::string_view kDefaultStatusFormat = "Printing page %p";

/// `format` with each percent sign and the character after it replaced (letters in either case):
///   %%        one percent sign
///   %0 to %9  that line of the status text list (empty when the list is shorter)
///   %C %S     the current copy, the copies made by repeating the run
///   %D %R %T  the device's name, driver and port
///   %F %L     the first and last page of the run
///   %N        a line break (carriage return)
///   %P        the current page
/// Any other character gives "<ERROR-%" with that character in upper case and ">". A percent
/// sign that ends the format has nothing to stand for and is kept.
std::string FormatStatusLine(std::string_view format, const TRunValues& run);

} // namespace snapshot
