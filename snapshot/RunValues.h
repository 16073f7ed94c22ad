// What texts may ask about the output run they are drawn in: the values behind the macro tokens
// and the status line.
//
// The engine fills this at the start of a run (start time, page range, device, conventions) and
// keeps the page count and the current page up to date as it replays.
#pragma once

#include "platform/locale/DateTimeFormat.h"
#include "platform/locale/FormatSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace snapshot {

/// Device names without a printer device.
inline constexpr std::string_view NoDeviceName = "Render";
/// Device names on the screen preview.
inline constexpr std::string_view PreviewDeviceName = "Preview";
inline constexpr std::string_view PreviewDeviceDriver = "Preview";
inline constexpr std::string_view PreviewDevicePort = "Screen";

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
    std::string deviceName = std::string(NoDeviceName);
    std::string deviceDriver = std::string(NoDeviceName);
    std::string devicePort = std::string(NoDeviceName);
    /// Lines of the macro text list: line 0 is macro 16, line 19 macro 35.
    std::vector<std::string> macroTexts;
    /// Lines of the status text list, shown by %0 to %9 in the status format.
    std::vector<std::string> statusTexts;

    void useScreenPreviewDevice() {
        deviceName = PreviewDeviceName;
        deviceDriver = PreviewDeviceDriver;
        devicePort = PreviewDevicePort;
    }
};

} // namespace snapshot
