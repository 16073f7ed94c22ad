// Expands arbitrary text against variables and macro texts taken from the same input: the
// input is split at zero bytes into the text, then names and values in turn (each value is also
// a line of the macro text list). Any input must end in an expanded text within the bounds, a
// conversion error or the failure of a text past a bound, never a crash or a hang, and in the
// same result as the plain reading of the rules below, which searches the whole text on every
// pass.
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
#include <variant>
#include <vector>

namespace {

// Bounds far below playback's, so that an input that grows its text to them (a variable that
// names itself) costs little: every pass the same, each bound reached with a few dozen tokens.
// Inputs are no longer than libFuzzer's default of 4,096 bytes.
constexpr std::size_t kLengthBound = 8192;
constexpr snapshot::TExpansionLimits kLimits{64, kLengthBound};

[[noreturn]] void outOfRange() {
    throw platform::EReportError(std::string(snapshot::kMsgTokenExpansionOutOfRange));
}

// A pass after the last one allowed may find no token.
void checkPass(int pass) {
    if (pass >= kLimits.passes) {
        outOfRange();
    }
}

// No replacement may leave the text longer than the bound.
void checkLength(const std::string& text) {
    if (text.size() > kLengthBound) {
        outOfRange();
    }
}

std::string expandPlainly(std::string text, const snapshot::TVariableTable& variables,
                          const snapshot::TRunValues& run) {
    using snapshot::kMacroTokenMarker;
    using snapshot::kVariableTokenMarker;
    for (int pass = 0;; ++pass) {
        const std::size_t macro = text.find(kMacroTokenMarker);
        if (macro != std::string::npos) {
            checkPass(pass);
            const std::size_t length = std::min<std::size_t>(8, text.size() - macro);
            const int number = platform::strToInt(text.substr(macro + 6, length - 6));
            text.replace(macro, length,
                         snapshot::MacroText(static_cast<std::uint8_t>(number), run));
            checkLength(text);
        }
        const std::size_t variable = text.find(kVariableTokenMarker);
        if (variable != std::string::npos) {
            checkPass(pass);
            std::size_t end = std::min(variable + 7, text.size());
            std::string name;
            if (variable + 7 < text.size() && text[variable + 6] == '\xFC') {
                const std::size_t close = std::min(text.find('\xFB', variable + 7), text.size());
                name = text.substr(variable + 7, close - (variable + 7));
                end = std::min(close + 1, text.size());
            }
            text.replace(variable, end - variable, variables.GetVariable(name));
            checkLength(text);
        }
        if (macro == std::string::npos && variable == std::string::npos) {
            return text;
        }
    }
}

// What an expansion ends in: the text, or the kind of its failure.
enum class Failure { conversion, outOfRange };
using Outcome = std::variant<std::string, Failure>;

template <typename Expansion>
Outcome outcomeOf(const Expansion& expand) {
    try {
        return expand();
    } catch (const platform::EConvertError&) {
        return Failure::conversion;
    } catch (const platform::EReportError& error) {
        if (error.what() != snapshot::kMsgTokenExpansionOutOfRange) {
            throw;
        }
        return Failure::outOfRange;
    }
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
    for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
        variables.SetVariable(parts[i], parts[i + 1]);
        run.macroTexts.emplace_back(parts[i + 1]);
    }

    const Outcome expanded =
        outcomeOf([&] { return snapshot::ExpandTokens(parts[0], variables, run, kLimits); });
    const Outcome plain =
        outcomeOf([&] { return expandPlainly(std::string(parts[0]), variables, run); });
    const auto* text = std::get_if<std::string>(&expanded);
    // Only a text without tokens, left as it is, may be longer than the bound.
    if (expanded != plain || (text && text->size() > kLengthBound && *text != parts[0])) {
        std::abort();
    }
    return 0;
}
