// One page of a snapshot rendered as the preview's bitmap shows it with the previewer's
// settings: white paper in a one-pixel black frame, no shadow, no rulers.
#pragma once

#include <optional>
#include <string>

namespace snaptool {

struct RenderSettings {
    /// A file name or "--builtin".
    std::string source;
    int dpi = 96;
    int zoom = 100;
};

/// Renders page `page` in a run of its own, so that it comes out the same whichever pages were
/// rendered before it, and writes it to `output` as PNG, whole or not at all. Gives the number
/// of the page written: the preview's walk along the page links ends on the last page when the
/// snapshot has no page `page`. Gives nullopt when the input cannot be opened (the message is
/// already on stderr); other failures throw. Needs a QGuiApplication; may run on several
/// threads at once.
std::optional<int> renderPage(const RenderSettings& settings, int page, const std::string& output);

} // namespace snaptool
