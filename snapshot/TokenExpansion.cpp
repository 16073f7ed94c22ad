#include "snapshot/TokenExpansion.h"

#include "platform/core/Errors.h"
#include "platform/core/IntegerText.h"
#include "snapshot/Macros.h"
#include "snapshot/RPDefine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace snapshot {

namespace {

constexpr std::size_t kMarkerLength = kMacroTokenMarker.size();
static_assert(kVariableTokenMarker.size() == kMarkerLength);

// The lead byte appears only at the start of either marker; the search below relies on that.
static_assert(kMacroTokenMarker.find(kTokenLead, 1) == std::string_view::npos);
static_assert(kVariableTokenMarker.find(kTokenLead, 1) == std::string_view::npos);

// The part of the text where a token of one kind may start; nowhere else can one start.
//
// A pass replaces one token, and a replacement can only make new tokens start inside the
// inserted text or in the few bytes before it, so each pass searches these windows instead of
// the whole text. That keeps a long text with a token that keeps coming back (a variable that
// names itself) from costing a full search per pass.
struct SearchWindow {
    std::size_t from = 0;
    std::size_t to = 0; // starts before `to`; from >= to: no token anywhere

    bool empty() const { return from >= to; }
};

// What one replacement did to the text.
struct Replacement {
    std::size_t at = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;

    // A token may now start up to one byte less than a marker before the inserted text, or in it.
    std::size_t touchedFrom() const { return at >= kMarkerLength ? at - (kMarkerLength - 1) : 0; }
    std::size_t touchedTo() const { return at + inserted; }

    // Where an offset of the text before the replacement stands after it.
    std::size_t mapFrom(std::size_t offset) const {
        return offset < at + removed ? std::min(offset, at) : offset - removed + inserted;
    }
    std::size_t mapTo(std::size_t offset) const {
        return offset <= at             ? offset
               : offset >= at + removed ? offset - removed + inserted
                                        : at + inserted;
    }

    SearchWindow widen(const SearchWindow& window) const {
        if (window.empty()) {
            return {touchedFrom(), touchedTo()};
        }
        return {std::min(mapFrom(window.from), touchedFrom()),
                std::max(mapTo(window.to), touchedTo())};
    }
};

// The first start of `marker` within `window`, or npos. Linear: after a partial match the bytes
// that matched cannot start a marker, because the lead byte appears in it only once.
std::size_t findMarker(const std::string& text, std::string_view marker,
                       const SearchWindow& window) {
    const char* data = text.data();
    const std::size_t size = text.size();
    const std::size_t to = std::min(window.to, size);
    std::size_t i = window.from;
    while (i < to) {
        const void* lead = std::memchr(data + i, marker[0], to - i);
        if (lead == nullptr) {
            return std::string::npos;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(lead) - data);
        std::size_t matched = 1;
        while (matched < marker.size() && i + matched < size &&
               data[i + matched] == marker[matched]) {
            ++matched;
        }
        if (matched == marker.size()) {
            return i;
        }
        if (i + matched >= size) {
            return std::string::npos;
        }
        i += matched;
    }
    return std::string::npos;
}

// Replaces the macro token at `at`.
Replacement expandMacro(std::string& text, std::size_t at, const TRunValues& run) {
    // A token cut short by the end of the text has fewer digits, or none.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(kMacroTokenLength), text.size() - at);
    const std::string_view digits =
        std::string_view(text).substr(at + kMarkerLength, length - kMarkerLength);
    const auto number = static_cast<std::uint8_t>(platform::strToInt(digits));
    const std::string macro = MacroText(number, run);
    text.replace(at, length, macro);
    return {at, length, macro.size()};
}

// Replaces the variable token at `at`.
Replacement expandVariable(std::string& text, std::size_t at, const TVariableTable& variables) {
    const std::size_t afterMarker = at + kMarkerLength;
    std::string name;
    std::size_t end = 0;
    if (afterMarker + 1 < text.size() && text[afterMarker] == kVariableNameStart) {
        const std::size_t nameStart = afterMarker + 1;
        const std::size_t close = text.find(kVariableNameEnd, nameStart);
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
    const std::string value = variables.GetVariable(name);
    text.replace(at, end - at, value);
    return {at, end - at, value.size()};
}

[[noreturn]] void throwOutOfRange() {
    throw platform::EReportError(std::string(kMsgTokenExpansionOutOfRange));
}

// The bound on the expanded length for the run. Finding the longest macro text formats every
// date and time macro, so the run's own bound is worked out only for a text that has grown past
// the one that holds when no macro gives more than a variable value.
class LengthBound {
public:
    LengthBound(const TExpansionLimits& limits, const TRunValues& run)
        : run_(run)
        , bound_(limits.length.value_or(kMaxExpandedLength))
        , final_(limits.length.has_value()) {}

    bool exceededBy(std::size_t length) {
        if (length > bound_ && !final_) {
            final_ = true;
            bound_ = ExpandedLengthBound(
                std::max(static_cast<std::size_t>(kMaxVariableSlot), LongestMacroText(run_)));
        }
        return length > bound_;
    }

private:
    const TRunValues& run_;
    std::size_t bound_;
    bool final_;
};

} // namespace

std::string ExpandTokens(std::string_view text, const TVariableTable& variables,
                         const TRunValues& run, const TExpansionLimits& limits) {
    std::string expanded(text);
    SearchWindow macroWindow{0, expanded.size()};
    SearchWindow variableWindow{0, expanded.size()};
    LengthBound lengthBound(limits, run);
    int pass = 0;
    // Replaces the first token of one kind; a replacement widens the windows of both kinds.
    const auto expandFirst = [&](std::string_view marker, SearchWindow& own, SearchWindow& other,
                                 const auto& expand) {
        const std::size_t at = findMarker(expanded, marker, own);
        if (at == std::string::npos) {
            own = {};
            return false;
        }
        if (pass >= limits.passes) {
            throwOutOfRange();
        }
        const Replacement done = expand(at);
        if (lengthBound.exceededBy(expanded.size())) {
            throwOutOfRange();
        }
        own = done.widen({at, own.to});
        other = done.widen(other);
        return true;
    };
    for (;; ++pass) {
        const bool foundMacro =
            expandFirst(kMacroTokenMarker, macroWindow, variableWindow,
                        [&](std::size_t at) { return expandMacro(expanded, at, run); });
        const bool foundVariable =
            expandFirst(kVariableTokenMarker, variableWindow, macroWindow,
                        [&](std::size_t at) { return expandVariable(expanded, at, variables); });
        if (!foundMacro && !foundVariable) {
            return expanded;
        }
    }
}

} // namespace snapshot
