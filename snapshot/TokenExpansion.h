// Replacement of the macro and variable tokens that texts in a snapshot may carry.
//
// A macro token is 0xFD "$RPCM" and two decimal digits; a variable token is 0xFD "$RPCV" 0xFC,
// the variable's name and 0xFB. Each pass replaces the first macro token and then the first
// variable token of the text, and passes repeat until one finds neither, so that a variable
// whose value holds tokens is expanded too.
//
// A variable whose value refers to itself, directly or through other variables or macro
// texts, would make that loop endless or the text grow without end, so expansion is bounded;
// a text that reaches a bound fails whole and is never used half expanded. The bounds lie
// above what any text the format can hold reaches:
//   - a stored text is at most 16,383 bytes, and tokens do not overlap; the shortest one the
//     reader replaces is a variable marker and one byte (7 bytes), so a text holds at most
//     2,341 tokens, and needs at most one pass for each and a last pass that finds none;
//   - a variable value is at most 128 bytes (its slot), and a macro gives the run's texts
//     (dates, numbers, device names, the macro text list), so a text grows to at most 16,383
//     bytes plus 2,341 times the longest of these.
// Only values and macro texts that hold tokens of their own go further, and a chain of them
// can grow a text without end; past the bounds such a text is taken for hostile.
#pragma once

#include "snapshot/RPDefine.h"
#include "snapshot/RunValues.h"
#include "snapshot/VariableTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace snapshot {

/// The shortest token the reader replaces: a variable marker and the byte after it.
inline constexpr std::size_t kShortestToken = kVariableTokenMarker.size() + 1;
/// The most tokens a stored text can hold (rounded up: the last may be cut short).
inline constexpr std::size_t kMaxTokensInText =
    (std::size_t{kMaxStringLength} + kShortestToken - 1) / kShortestToken;

inline constexpr int kMaxExpansionPasses = 4096;
static_assert(kMaxExpansionPasses > static_cast<int>(kMaxTokensInText),
              "a pass for every token of a stored text, and the last one that finds none");

/// How long a stored text can grow when each of its tokens stands for at most `longest` bytes.
constexpr std::size_t ExpandedLengthBound(std::size_t longest) {
    return std::size_t{kMaxStringLength} + kMaxTokensInText * longest;
}
/// The bound when no macro of the run gives more than a variable value can hold.
inline constexpr std::size_t kMaxExpandedLength =
    ExpandedLengthBound(static_cast<std::size_t>(kMaxVariableSlot));

/// A text that reaches a bound of its expansion.
inline constexpr std::string_view kMsgTokenExpansionOutOfRange =
    "Token expansion out of range in report file.";

/// The bounds of one expansion. Playback always uses the defaults; a test or fuzz target may
/// choose smaller ones to reach them with little work.
struct TExpansionLimits {
    /// Passes that replace a token; a pass after the last that still finds one fails.
    int passes = kMaxExpansionPasses;
    /// Bytes the text may grow to. None: the bound that holds for the run, from the longest of
    /// a variable's values and the run's macro texts.
    std::optional<std::size_t> length;
};

/// `text` (Windows-1252) with its macro and variable tokens replaced by their texts. A macro
/// token whose digits are no decimal number fails with EConvertError ("'xy' is not a valid
/// integer value"); the number is taken modulo 256. A text that needs more passes or grows
/// longer than `limits` allow fails with EReportError (kMsgTokenExpansionOutOfRange).
std::string ExpandTokens(std::string_view text, const TVariableTable& variables,
                         const TRunValues& run, const TExpansionLimits& limits = {});

} // namespace snapshot
