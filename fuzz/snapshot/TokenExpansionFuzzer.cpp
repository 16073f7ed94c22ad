// Expands arbitrary text against variables and macro texts taken from the same input: the
// input is split at zero bytes into the text, then names and values in turn (each value is also
// a line of the macro text list). Any input must end in an expanded text of bounded length or a
// conversion error, never a crash or a hang, and in the same result as the plain reading of the
// rules below, which searches the whole text on every pass.
#include "platform/core/Errors.h"
#include "platform/core/IntegerText.h"
#include "snapshot/Macros.h"
#include "snapshot/RPDefine.h"
#include "snapshot/TokenExpansion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Bounds far below playback's, so that an input that grows its text to them (a variable that
// names itself) costs little: every pass the same, each bound reached with a few dozen tokens.
// Inputs are no longer than libFuzzer's default of 4,096 bytes; a text longer than the bound
// is kept as it is, as playback keeps one beyond its own.
constexpr snapshot::TExpansionLimits kLimits{64, 8192};

std::string expandPlainly(std::string text, const snapshot::TVariableTable& variables,
                          const snapshot::TRunValues& run) {
    using snapshot::kMacroTokenMarker;
    using snapshot::kVariableTokenMarker;
    for (int pass = 0; pass < kLimits.passes && text.size() <= kLimits.length; ++pass) {
        const std::size_t macro = text.find(kMacroTokenMarker);
        if (macro != std::string::npos) {
            const std::size_t length = std::min<std::size_t>(8, text.size() - macro);
            const int number = platform::strToInt(text.substr(macro + 6, length - 6));
            text.replace(macro, length,
                         snapshot::MacroText(static_cast<std::uint8_t>(number), run));
        }
        const std::size_t variable = text.find(kVariableTokenMarker);
        if (variable != std::string::npos) {
            std::size_t end = std::min(variable + 7, text.size());
            std::string name;
            if (variable + 7 < text.size() && text[variable + 6] == '\xFC') {
                const std::size_t close = std::min(text.find('\xFB', variable + 7), text.size());
                name = text.substr(variable + 7, close - (variable + 7));
                end = std::min(close + 1, text.size());
            }
            text.replace(variable, end - variable, variables.GetVariable(name));
        }
        if (macro == std::string::npos && variable == std::string::npos) {
            break;
        }
    }
    return text;
}

} // namespace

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
        const std::string expanded = snapshot::ExpandTokens(parts[0], variables, run, kLimits);
        // A pass starts only while the text is within the bound, and inserts two texts at most.
        const std::size_t bound = std::max(parts[0].size(), kLimits.length) + 2 * longestInsert;
        if (expanded.size() > bound ||
            expanded != expandPlainly(std::string(parts[0]), variables, run)) {
            std::abort();
        }
    } catch (const platform::EConvertError&) {
        // The plain reading must fail as well.
        try {
            expandPlainly(std::string(parts[0]), variables, run);
        } catch (const platform::EConvertError&) {
            return 0;
        }
        std::abort();
    }
    return 0;
}
