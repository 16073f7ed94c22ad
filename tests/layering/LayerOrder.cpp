/*
 * Checks a source tree's quoted includes against an ordered list of layers, and reads the same
 * order out of a README table. LayerOrder flattens the folders and the platform parts into one
 * list, where a position is a rank. findIncludeFaults walks those folders, takes the numbered
 * includes from each source file and compares the rank of the included path with that of the file.
 * Included paths are ranked as written, from the root of the tree, and are not resolved against
 * the including file's folder. readReadmeLayout works apart from this and only collects names for
 * the caller to compare.
 */
#include "tests/layering/LayerOrder.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace layering {

namespace {

constexpr std::string_view kPlatform = "platform";

// Returns the whole path when it has no slash, which rank() uses to recognise a bare file name.
// The view points into the caller's text.
std::string_view firstComponent(std::string_view path) {
    return path.substr(0, path.find('/'));
}

bool isSourceFile(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".inc";
}

// Throws when the file cannot be opened; an empty text would pass as a file without includes.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Takes only the text between two bars: "| 1 | `devices/` | x |" gives "1", "`devices/`" and "x",
// and anything after the last bar is dropped. The views point into the row, which must outlive
// them.
std::vector<std::string_view> cells(std::string_view row) {
    std::vector<std::string_view> result;
    std::size_t start = row.find('|');
    while (start != std::string_view::npos) {
        const std::size_t end = row.find('|', start + 1);
        if (end == std::string_view::npos) {
            break;
        }
        result.push_back(trimmed(row.substr(start + 1, end - start - 1)));
        // The closing bar of one cell is the opening bar of the next.
        start = end;
    }
    return result;
}

std::vector<std::string> backquoted(std::string_view text) {
    static const std::regex quoted("`([^`]*)`");
    std::vector<std::string> result;
    for (std::cregex_iterator match(text.data(), text.data() + text.size(), quoted), end;
         match != end; ++match) {
        result.push_back((*match)[1].str());
    }
    return result;
}

} // namespace

// The platform folder is replaced, at its own place in the order, by its parts: platform, devices
// with parts core, gdi becomes platform/core, platform/gdi, devices. This keeps the parts side by
// side, which folders() depends on.
LayerOrder::LayerOrder(const std::vector<std::string>& folders,
                       const std::vector<std::string>& platformParts) {
    for (const std::string& folder : folders) {
        if (folder == kPlatform) {
            for (const std::string& part : platformParts) {
                layers_.push_back(std::string(kPlatform).append("/").append(part));
            }
        } else {
            layers_.push_back(folder);
        }
    }
}

std::optional<std::size_t> LayerOrder::rank(std::string_view path) const {
    std::string_view layer = firstComponent(path);
    // Under platform the layer is two components long: "platform/gdi/Surface.h" gives
    // "platform/gdi". For "platform/x.h" it grows to the whole path, so the test below finds no
    // layer.
    if (layer == kPlatform && path.size() > layer.size()) {
        const std::string_view rest = path.substr(layer.size() + 1);
        layer = path.substr(0, layer.size() + 1 + firstComponent(rest).size());
    }
    if (layer.size() == path.size()) {
        return std::nullopt; // a file at a folder's top, in no layer
    }
    const auto found = std::find(layers_.begin(), layers_.end(), layer);
    if (found == layers_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - layers_.begin());
}

// Merges neighbouring layers of one folder, so platform/core and platform/gdi give platform once.
// Otherwise findIncludeFaults would walk that folder once per part and repeat its faults.
std::vector<std::string> LayerOrder::folders() const {
    std::vector<std::string> result;
    for (const std::string& layer : layers_) {
        const std::string folder(firstComponent(layer));
        if (result.empty() || result.back() != folder) {
            result.push_back(folder);
        }
    }
    return result;
}

std::vector<std::pair<int, std::string>> quotedIncludes(std::string_view text) {
    // Anchored at the line's start, so an include after // does not match, nor does one in angle
    // brackets. The backslash before the last quote keeps the raw string from ending there.
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::pair<int, std::string>> result;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::smatch match;
        if (std::regex_search(line, match, include)) {
            result.emplace_back(number, match[1].str());
        }
    }
    return result;
}

std::vector<IncludeFault> findIncludeFaults(const LayerOrder& order,
                                            const std::filesystem::path& root,
                                            const std::filesystem::path& generatedDir) {
    std::vector<IncludeFault> faults;
    for (const std::string& folder : order.folders()) {
        if (!std::filesystem::is_directory(root / folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !isSourceFile(entry.path())) {
                continue;
            }
            // Forward slashes on every platform, since rank() splits on them.
            const std::string file = entry.path().lexically_relative(root).generic_string();
            // Empty for a file directly in platform/ or in a part that the order does not list.
            const std::optional<std::size_t> fileRank = order.rank(file);
            for (const auto& [line, included] : quotedIncludes(readText(entry.path()))) {
                // A bare name found in the generated folder is allowed from any layer; a name with
                // a slash is not looked up there.
                if (included.find('/') == std::string::npos &&
                    std::filesystem::exists(generatedDir / included)) {
                    continue;
                }
                const std::optional<std::size_t> includedRank = order.rank(included);
                // Checked first, so an unknown name is reported as such even when the including
                // file has no rank either. Equal ranks pass, which lets a layer include itself.
                if (!includedRank) {
                    faults.push_back({file, line, included, "names no layer"});
                } else if (!fileRank) {
                    faults.push_back({file, line, included, "is included from outside the layers"});
                } else if (*includedRank > *fileRank) {
                    faults.push_back({file, line, included,
                                      "reaches up from " + order.name(*fileRank) + " to " +
                                          order.name(*includedRank)});
                }
            }
        }
    }
    // Directory iteration has no fixed order, so sorting keeps the report the same from run to
    // run.
    std::sort(faults.begin(), faults.end(), [](const IncludeFault& a, const IncludeFault& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return faults;
}

// Reads the first run of lines starting with a bar after the heading, skipping the prose between.
// Without the heading the result is empty.
ReadmeLayout readReadmeLayout(std::string_view readme,
                              const std::vector<std::string>& knownPlatformParts) {
    ReadmeLayout layout;
    const std::size_t heading = readme.find("\n## Layout\n");
    if (heading == std::string_view::npos) {
        return layout;
    }
    std::istringstream lines{std::string(readme.substr(heading + 1))};
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("|")) {
            inTable = true;
        } else if (inTable) {
            break;
        } else {
            continue;
        }
        const std::vector<std::string_view> row = cells(line);
        // Only rows numbered in their first cell count, which passes over the header and the
        // dashed line below it.
        if (row.size() < 3 || row[0].empty() ||
            !std::all_of(row[0].begin(), row[0].end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        // The first backquoted name ending in a slash is the row's folder, stored without the
        // slash: `devices/` gives devices.
        for (const std::string& name : backquoted(row[1])) {
            if (name.ends_with("/")) {
                layout.folders.push_back(name.substr(0, name.size() - 1));
                break;
            }
        }
        // Parts are read only while platform is the sole folder collected, so its row must come
        // before the other folders.
        if (layout.folders.size() == 1 && layout.folders.front() == kPlatform) {
            for (const std::string& name : backquoted(row[2])) {
                const bool known = std::find(knownPlatformParts.begin(), knownPlatformParts.end(),
                                             name) != knownPlatformParts.end();
                const bool listed =
                    std::find(layout.platformParts.begin(), layout.platformParts.end(), name) !=
                    layout.platformParts.end();
                // Other backquoted words in the cell are ignored, and a part named twice keeps its
                // first place.
                if (known && !listed) {
                    layout.platformParts.push_back(name);
                }
            }
        }
    }
    return layout;
}

} // namespace layering
