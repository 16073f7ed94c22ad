/*
 * Cuts report text into runs in one forward pass without touching any font. Each turn of the outer
 * loop makes one run: it gathers the codes of the groups that stand at the current position, then
 * takes the plain text up to the next group start. HasFontCodes looks for a start byte alone, so
 * an unclosed or empty group counts too.
 */
#include "snapshot/FontCodes.h"

#include "snapshot/RPDefine.h"

#include <algorithm>

namespace snapshot {

namespace {

TFontCode parseItem(std::string_view item) {
    TFontCode code;
    if (item.empty()) {
        return code;
    }
    code.letter = item.front();
    for (const char c : item.substr(1)) {
        if (c != kFontCodeDropped) {
            code.value.push_back(c);
        }
    }
    return code;
}

} // namespace

bool HasFontCodes(std::string_view text) {
    return text.find(kFontCodeStart) != std::string_view::npos;
}

std::vector<TFontCodeRun> SplitFontCodeRuns(std::string_view text) {
    std::vector<TFontCodeRun> runs;
    std::size_t at = 0;
    while (at < text.size()) {
        TFontCodeRun run;
        while (at < text.size() && text[at] == kFontCodeStart) {
            std::size_t end = text.find(kFontCodeEnd, at + 1);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            std::string_view group = text.substr(at + 1, end - at - 1);
            while (!group.empty()) {
                const std::size_t separator = group.find(kFontCodeSeparator);
                TFontCode code = parseItem(group.substr(0, separator));
                // An empty item keeps letter 0, so doubled separators add no code.
                if (code.letter != 0) {
                    run.codes.push_back(std::move(code));
                }
                if (separator == std::string_view::npos) {
                    break;
                }
                group.remove_prefix(separator + 1);
            }
            at = end < text.size() ? end + 1 : end;
        }
        // With no further group, min turns npos into the text size; a text that ends in a group
        // gives a last run with empty text.
        const std::size_t next = std::min(text.find(kFontCodeStart, at), text.size());
        run.text = std::string(text.substr(at, next - at));
        at = next;
        runs.push_back(std::move(run));
    }
    return runs;
}

} // namespace snapshot
