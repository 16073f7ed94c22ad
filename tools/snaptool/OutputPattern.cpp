/*
 * Turns the -o text into file names and decides beforehand whether it can name the inputs. Parsing
 * only checks the text and keeps it as the user wrote it; each input's name goes in later, with
 * its percent signs doubled. The last pass, unescape here or PagePattern for numbered files, makes
 * them single again. outputFileFor dereferences the parse result unchecked, so
 * outputPatternProblem has to accept the text first.
 */
#include "tools/snaptool/OutputPattern.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace snaptool {

namespace {

/// `text` with each "%n" replaced by `name`; "%%" and other conversions kept as written.
std::string replaceNames(std::string_view text, std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += name;
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            // Both signs are taken at once, so the second cannot start a "%n": "%%n" comes out as
            // "%%n".
            out += "%%";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

/// `text` with "%%" made one percent sign; false when another percent sign is left.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<OutputPattern> OutputPattern::parse(std::string_view text, bool numbered) {
    const std::string nameless = replaceNames(text, "");
    std::string literal;
    // A numbered text must still hold its page conversion once the names are out:
    // "png/%n-%03d.png" is checked as "png/-%03d.png". Otherwise unescape serves only as a yes or
    // no, and `literal` is dropped.
    if (numbered ? !PagePattern::parse(nameless) : !unescape(nameless, literal)) {
        return std::nullopt;
    }
    OutputPattern pattern;
    pattern.text_ = std::string(text);
    return pattern;
}

bool OutputPattern::holdsName(std::string_view text) {
    // Two different fillings differ only where there was a %n to fill: "a%n" gives "a" and "a%%",
    // while "a%%n" gives itself both times.
    return replaceNames(text, "") != replaceNames(text, "%%");
}

std::string OutputPattern::withName(const std::string& name) const {
    std::string escaped;
    // The input "50%n.snap" has the name "50%n", which goes in as "50%%n" and leaves the last pass
    // as "50%n" again. Undoubled, its sign would be read as part of the pattern.
    for (const char c : name) {
        escaped += c;
        if (c == '%') {
            escaped += '%';
        }
    }
    return replaceNames(text_, escaped);
}

std::string OutputPattern::fileFor(const std::string& source) const {
    std::string file;
    // The name goes in before the signs are halved; the other way round, a "%%n" would become "%n"
    // and be filled.
    unescape(withName(inputName(source)), file);
    return file;
}

PagePattern OutputPattern::pagesFor(const std::string& source) const {
    return *PagePattern::parse(withName(inputName(source)));
}

std::string inputName(const std::string& source) {
    // Only the last extension goes: "in/a.tar.gz" gives "a.tar".
    return std::filesystem::path(source).stem().string();
}

bool isNewerThan(const std::string& output, const std::string& input) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(output, error);
    // A missing output counts as not newer, so it gets written.
    if (error) {
        return false;
    }
    const auto changed = std::filesystem::last_write_time(input, error);
    // Equal times count as not newer, and so does an input whose time cannot be read; in both
    // cases the output is written again.
    return !error && written > changed;
}

std::optional<std::string> outputPatternProblem(std::string_view output, bool numbered, bool batch,
                                                bool builtin) {
    const bool named = OutputPattern::holdsName(output);
    if (batch && builtin) {
        return "--builtin cannot be one of many inputs";
    }
    if (batch && !named) {
        return "many inputs need %n in the output pattern for each input's name: " +
               std::string(output);
    }
    if (builtin && named) {
        return "--builtin has no name for %n";
    }
    if (numbered && !OutputPattern::parse(output, true)) {
        return "the output pattern must hold one %d for the page number, and a percent sign "
               "elsewhere only as %% or %n: " +
               std::string(output);
    }
    // A text without %n is not checked here, because outputFileFor uses it unread: "50%.pdf" is a
    // valid name for a single input.
    if (!numbered && named && !OutputPattern::parse(output, false)) {
        return "the output pattern may hold %n for the input's name, and a percent sign "
               "elsewhere only as %%: " +
               std::string(output);
    }
    return std::nullopt;
}

std::string outputFileFor(const std::string& output, const std::string& source) {
    if (!OutputPattern::holdsName(output)) {
        return output;
    }
    return OutputPattern::parse(output, false)->fileFor(source);
}

std::optional<std::string> sameNamedInputs(const std::vector<std::string>& inputs) {
    // Keyed by what %n stands for, so "a/x.snap" and "b/x.snap" clash, as does one input listed
    // twice. emplace keeps the earlier entry, which the message names first. The pointers lead
    // into `inputs`, which outlives the map.
    std::unordered_map<std::string, const std::string*> byName;
    for (const std::string& input : inputs) {
        const auto [seen, added] = byName.emplace(inputName(input), &input);
        if (!added) {
            return "%n names two inputs alike: " + *seen->second + " and " + input;
        }
    }
    return std::nullopt;
}

} // namespace snaptool
