#include "snapshot/TokenExpansion.h"

#include "platform/locale/IntegerText.h"
#include "snapshot/Macros.h"
#include "snapshot/RPDefine.h"

#include <algorithm>
#include <cstdint>

namespace snapshot {

namespace {

// Replaces the first macro token; gives whether there was one.
bool expandFirstMacro(std::string& text, const TRunValues& run) {
    const std::size_t at = text.find(MacroTokenMarker);
    if (at == std::string::npos) {
        return false;
    }
    // A token cut short by the end of the text has fewer digits, or none.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(MacroTokenLength), text.size() - at);
    const std::string_view digits = std::string_view(text).substr(at + MacroTokenMarker.size(),
                                                                  length - MacroTokenMarker.size());
    const auto number = static_cast<std::uint8_t>(platform::strToInt(digits));
    text.replace(at, length, MacroText(number, run));
    return true;
}

// Replaces the first variable token; gives whether there was one.
bool expandFirstVariable(std::string& text, const TVariableTable& variables) {
    const std::size_t at = text.find(VariableTokenMarker);
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t afterMarker = at + VariableTokenMarker.size();
    std::string name;
    std::size_t end = 0;
    if (afterMarker + 1 < text.size() && text[afterMarker] == VariableNameStart) {
        const std::size_t nameStart = afterMarker + 1;
        const std::size_t close = text.find(VariableNameEnd, nameStart);
        if (close == std::string::npos) {
            name = text.substr(nameStart);
            end = text.size();
        } else {
            name = text.substr(nameStart, close - nameStart);
            end = close + 1;
        }
    } else {
        // No name follows: the marker and the byte after it go, and the empty name is looked up.
        end = std::min(afterMarker + 1, text.size());
    }
    text.replace(at, end - at, variables.GetVariable(name));
    return true;
}

} // namespace

std::string ExpandTokens(std::string_view text, const TVariableTable& variables,
                         const TRunValues& run) {
    std::string expanded(text);
    for (int pass = 0; pass < MaxExpansionPasses && expanded.size() <= MaxExpandedLength; ++pass) {
        const bool foundMacro = expandFirstMacro(expanded, run);
        const bool foundVariable = expandFirstVariable(expanded, variables);
        if (!foundMacro && !foundVariable) {
            break;
        }
    }
    return expanded;
}

} // namespace snapshot
