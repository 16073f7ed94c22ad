/*
 * Plays the chosen pages in one run onto a text-only surface and hands each text the player
 * reports to the sink, converted to UTF-8.
 */
#include "tools/snaptool/PageTexts.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/TextSurface.h"
#include "tools/snaptool/Replay.h"

namespace snaptool {

bool playPageTexts(const std::string& source, std::optional<int> page, const PageTextSink& sink) {
    // Made first, the surface outlives the replay bound to it.
    platform::gdi::TextSurface texts(1, 1, 96, 96);
    PreviewReplay replay(source);
    replay.device.BindCanvas(&texts);
    if (!replay.begin(96, 100)) {
        return false;
    }
    replay.player.OnTextOutput = [&sink](std::string_view text) {
        sink.text(platform::ansiToUtf8(text));
    };
    const int first = page.value_or(1);
    // With `page` given, both ends are equal and the loop runs once.
    const int last = page.value_or(replay.player.PageCount());
    for (int n = first; n <= last; ++n) {
        replay.player.GotoPage(static_cast<std::uint16_t>(n));
        // The walk may end elsewhere than on n: for page 9 of 5 the sink is told 5, and 5 is the
        // page played.
        const int reached = replay.player.PagePosition().pageNumber;
        sink.page(reached);
        replay.player.PlayPage(static_cast<std::uint16_t>(reached));
    }
    replay.player.EndRun();
    return true;
}

} // namespace snaptool
