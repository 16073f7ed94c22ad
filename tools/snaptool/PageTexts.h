// The texts a snapshot's pages draw, as the screen preview draws them: tokens expanded, font
// code groups removed, records the preview does not show left out. Read off a surface that
// paints nothing, so that no page, however large, costs pixels.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace snaptool {

struct PageTextSink {
    /// Told the number of each page before its texts.
    std::function<void(int page)> page;
    /// Told each text (UTF-8) as the page draws it, in record order.
    std::function<void(std::string_view text)> text;
};

/// Plays every page of `source` (a file name or "--builtin"), or `page` alone, into `sink`. A
/// number past the end reaches the last page, as in the preview. False when the input cannot
/// be opened (its message box is shown); other failures throw, after the texts drawn before
/// the fault have gone to the sink. Needs a QGuiApplication; may run on several threads.
bool playPageTexts(const std::string& source, std::optional<int> page, const PageTextSink& sink);

} // namespace snaptool
