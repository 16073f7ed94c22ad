// The layers of the source tree, lowest first, and which of them a file may include.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layering {

/// The folders in build order, with platform/ split into its parts: a file may include files of
/// its own layer and of the layers before it, never of a later one.
class LayerOrder {
public:
    LayerOrder(const std::vector<std::string>& folders,
               const std::vector<std::string>& platformParts);

    /// The position of the layer that holds `path` (relative to the source root), if any does.
    std::optional<std::size_t> rank(std::string_view path) const;

    /// The folder, or platform part, that a rank stands for ("snapshot", "platform/gdi").
    const std::string& name(std::size_t rank) const { return layers_.at(rank); }

    /// The top-level folders that hold production code.
    std::vector<std::string> folders() const;

private:
    std::vector<std::string> layers_;
};

/// One `#include "…"` that breaks the order, or names no layer.
struct IncludeFault {
    std::string file;
    int line = 0;
    std::string included;
    std::string why;
};

/// Every quoted include of the C++ files below the layers' folders of `root` that reaches a later
/// layer or outside the layers. Names found in `generatedDir` (headers the build writes from
/// cmake/, below every layer) are allowed from anywhere.
std::vector<IncludeFault> findIncludeFaults(const LayerOrder& order,
                                            const std::filesystem::path& root,
                                            const std::filesystem::path& generatedDir);

/// The quoted includes of one file's text, with their line numbers.
std::vector<std::pair<int, std::string>> quotedIncludes(std::string_view text);

/// The folders named by the numbered rows of the README's Layout table, in the table's order,
/// and the platform parts as its first row lists them.
struct ReadmeLayout {
    std::vector<std::string> folders;
    std::vector<std::string> platformParts;
};
ReadmeLayout readReadmeLayout(std::string_view readme,
                              const std::vector<std::string>& knownPlatformParts);

} // namespace layering
