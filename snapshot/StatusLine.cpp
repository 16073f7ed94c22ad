/*
 * Builds the status text by copying the format and replacing each percent code with a value from
 * the run. FormatStatusLine finds the codes and appendCode appends their values; inserted text is
 * not scanned again, so a percent sign in a device name stays as it is.
 */
#include "snapshot/StatusLine.h"

#include "platform/locale/AnsiCase.h"

#include <cstddef>

namespace snapshot {

namespace {

void appendCode(std::string& out, char code, const TRunValues& run) {
    if (code >= '0' && code <= '9') {
        const auto line = static_cast<std::size_t>(code - '0');
        if (line < run.statusTexts.size()) {
            out += run.statusTexts[line];
        }
        return;
    }
    switch (platform::upperAscii(code)) {
    case '%':
        out += '%';
        break;
    case 'C':
        out += std::to_string(run.currentCopy);
        break;
    case 'S':
        out += std::to_string(run.copies);
        break;
    case 'D':
        out += run.deviceName;
        break;
    case 'R':
        out += run.deviceDriver;
        break;
    case 'T':
        out += run.devicePort;
        break;
    case 'F':
        out += std::to_string(run.firstPage);
        break;
    case 'L':
        out += std::to_string(run.lastPage);
        break;
    case 'N':
        out += '\r';
        break;
    case 'P':
        out += std::to_string(run.currentPage);
        break;
    default:
        // An unknown code stays visible in the result: %x gives <ERROR-%X>.
        out += "<ERROR-%";
        out += platform::upperAscii(code);
        out += '>';
        break;
    }
}

} // namespace

std::string FormatStatusLine(std::string_view format, const TRunValues& run) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no code and is copied. Otherwise ++i consumes the
        // code too, so %%d gives %d and not the device name.
        if (format[i] == '%' && i + 1 < format.size()) {
            appendCode(out, format[++i], run);
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace snapshot
