#include "snapshot/Macros.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace snapshot {

namespace {

// The position is the macro number, so reordering or inserting entries changes what existing
// macros print.
constexpr std::array<std::string_view, 8> kDateTimePictures = {
    "ddddd", "dddddd", "mm/dd/yy", "dd/mm/yy", "t", "tt", "hh:nn ampm", "hh:nn",
};

} // namespace

std::string MacroText(int number, const TRunValues& run) {
    if (number >= 0 && number < static_cast<int>(kDateTimePictures.size())) {
        return platform::formatDateTime(kDateTimePictures[static_cast<std::size_t>(number)],
                                        run.startTime, run.formatSettings);
    }
    switch (number) {
    case 8:
        return std::to_string(run.firstPage);
    case 9:
        return std::to_string(run.lastPage);
    case 10:
        return std::to_string(run.pageCount);
    case 11:
        return std::to_string(run.currentPage);
    case 12:
        return std::to_string(run.currentPage + run.pageNumberOffset);
    case 13:
        return run.deviceName;
    case 14:
        return run.deviceDriver;
    case 15:
        return run.devicePort;
    default:
        break;
    }
    if (number >= kFirstListMacro && number < kFirstListMacro + kListMacroCount) {
        // Macro 16 gives index 0 and macro 35 index 19.
        const auto line = static_cast<std::size_t>(number - kFirstListMacro);
        return line < run.macroTexts.size() ? run.macroTexts[line] : std::string();
    }
    return {};
}

std::size_t LongestMacroText(const TRunValues& run) {
    std::size_t longest = 0;
    // Every number past the list gives empty text.
    for (int number = 0; number < kFirstListMacro + kListMacroCount; ++number) {
        longest = std::max(longest, MacroText(number, run).size());
    }
    return longest;
}

} // namespace snapshot
