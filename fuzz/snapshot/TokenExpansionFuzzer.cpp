// Expands arbitrary text against variables and macro texts taken from the same input: the
// input is split at zero bytes into the text, then names and values in turn (each value is also
// a line of the macro text list). Any input must end in an expanded text of bounded length or a
// conversion error, never a crash or a hang.
#include "platform/core/Errors.h"
#include "snapshot/TokenExpansion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = input.find('\0', start);
        parts.push_back(input.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }

    snapshot::TVariableTable variables;
    snapshot::TRunValues run;
    run.pageCount = 7;
    run.currentPage = 2;
    std::size_t longestInsert = 64; // the longest text a date, time or number macro gives
    for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
        variables.SetVariable(parts[i], parts[i + 1]);
        run.macroTexts.emplace_back(parts[i + 1]);
        longestInsert = std::max(longestInsert, parts[i + 1].size());
    }

    try {
        const std::string expanded = snapshot::ExpandTokens(parts[0], variables, run);
        // A pass starts only while the text is within the bound, and inserts two texts at most.
        const std::size_t bound =
            std::max(parts[0].size(), snapshot::MaxExpandedLength) + 2 * longestInsert;
        if (expanded.size() > bound) {
            std::abort();
        }
    } catch (const platform::EConvertError&) {
    }
    return 0;
}
