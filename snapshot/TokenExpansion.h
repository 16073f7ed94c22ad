// Replacement of the macro and variable tokens that texts in a snapshot may carry.
//
// A macro token is 0xFD "$RPCM" and two decimal digits; a variable token is 0xFD "$RPCV" 0xFC,
// the variable's name and 0xFB. Each pass replaces the first macro token and then the first
// variable token of the text, and passes repeat until one finds neither, so that a variable
// whose value holds tokens is expanded too.
//
// A variable whose value refers to itself, directly or through other variables or macro
// texts, would make that loop endless or the text grow without end. So expansion stops after
// MaxExpansionPasses passes, or before a pass when the text has grown beyond
// MaxExpandedLength bytes, and the text is kept as it is at that point. The pass bound leaves
// room for every token of the longest text a snapshot can hold (16,383 bytes, at most 2,047
// tokens of each kind); the length bound lets such a text grow several times over by the
// values put in, and keeps the work per text bounded.
#pragma once

#include "snapshot/RunValues.h"
#include "snapshot/VariableTable.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace snapshot {

inline constexpr int kMaxExpansionPasses = 4096;
inline constexpr std::size_t kMaxExpandedLength = 65536;

/// The bounds of one expansion. Playback always uses the defaults; a test or fuzz target may
/// choose smaller ones to reach them with little work.
struct TExpansionLimits {
    int passes = kMaxExpansionPasses;
    std::size_t length = kMaxExpandedLength;
};

/// `text` (Windows-1252) with its macro and variable tokens replaced by their texts. A macro
/// token whose digits are no decimal number fails with EConvertError ("'xy' is not a valid
/// integer value"); the number is taken modulo 256.
std::string ExpandTokens(std::string_view text, const TVariableTable& variables,
                         const TRunValues& run, const TExpansionLimits& limits = {});

} // namespace snapshot
