// The texts that macro tokens stand for.
#pragma once

#include "snapshot/RunValues.h"

#include <cstddef>
#include <string>

namespace snapshot {

/// The first macro that gives a line of the macro text list, and how many such macros there are.
inline constexpr int kFirstListMacro = 16;
inline constexpr int kListMacroCount = 20;

/// The text of macro `number` for the run:
///   0 to 7    the run's start time as short date, long date, "mm/dd/yy", "dd/mm/yy", short
///             time, long time, "hh:nn ampm", "hh:nn"
///   8, 9      first and last page of the run's range
///   10, 11    page count, current page
///   12        current page plus the page-number offset
///   13 to 15  name, driver and port of the output device
///   16 to 35  the lines of the macro text list (empty when the list is shorter)
/// Every other number gives empty text.
std::string MacroText(int number, const TRunValues& run);

/// The length of the longest text a macro gives in the run.
std::size_t LongestMacroText(const TRunValues& run);

} // namespace snapshot
