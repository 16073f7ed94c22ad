// What texts may ask about the output run they are drawn in: the values behind the macro tokens
// and the status line.
//
// The engine fills this at the start of a run (start time, page range, device, conventions) and
// keeps the page count and the current page up to date as it replays.
#pragma once

#include "devices/RPDevice.h"
#include "platform/locale/DateTimeFormat.h"
#include "platform/locale/FormatSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace snapshot {

struct TRunValues {
    platform::LocalDateTime startTime;
    /// The user's conventions for the date and time macros.
    platform::FormatSettings formatSettings = platform::enUsFormatSettings();
    int firstPage = 1;
    int lastPage = 9999;
    int pageCount = 0;
    int currentPage = 0;
    /// Added to the current page by macro 12; 0 unless a host sets it.
    int pageNumberOffset = 0;
    int currentCopy = 1;
    /// Copies made by repeating the run.
    int copies = 1;
    /// Name, driver and port of the output device (TRPBaseDevice::DeviceName() and the rest).
    std::string deviceName = std::string(preview::kNoDeviceName);
    std::string deviceDriver = std::string(preview::kNoDeviceName);
    std::string devicePort = std::string(preview::kNoDeviceName);
    /// Lines of the macro text list: line 0 is macro 16, line 19 macro 35.
    std::vector<std::string> macroTexts;
    /// Lines of the status text list, shown by %0 to %9 in the status format.
    std::vector<std::string> statusTexts;
};

} // namespace snapshot
