// The names of the files a verb writes for its inputs: the -o text, in which "%n" stands for
// the input's base name without its extension ("out/%n.pdf", "png/%n-%03d.png"), "%%" for a
// percent sign, and, where each page has a file of its own, one page-number conversion as a
// PagePattern has it.
#pragma once

#include "tools/snaptool/PagePattern.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace snaptool {

class OutputPattern {
public:
    /// The pattern, or nullopt when a percent sign starts anything but "%n", "%%" or, when
    /// `numbered`, the one page conversion a numbered pattern must hold.
    static std::optional<OutputPattern> parse(std::string_view text, bool numbered);

    /// Whether `text` holds "%n" (a "%%n" is a percent sign and an n).
    static bool holdsName(std::string_view text);

    /// The file of the input `source` (not numbered).
    std::string fileFor(const std::string& source) const;
    /// The page pattern of the input `source` (numbered).
    PagePattern pagesFor(const std::string& source) const;

private:
    OutputPattern() = default;
    /// The text with `name` for each %n, its own percent signs doubled.
    std::string withName(const std::string& name) const;

    std::string text_;
};

/// What "%n" stands for: the base name of `source` without its extension.
std::string inputName(const std::string& source);

} // namespace snaptool

namespace snaptool {

/// Whether the file `output` exists and was changed after `input` was: a batch run with
/// --update leaves it as it is.
bool isNewerThan(const std::string& output, const std::string& input);

/// Why `output` cannot name the files of the inputs on the command line, or nullopt: `numbered`
/// when each page has a file of its own, `batch` when the inputs are many, `builtin` when one
/// of them is "--builtin". One input named by a text without %n keeps that text as it is.
std::optional<std::string> outputPatternProblem(std::string_view output, bool numbered, bool batch,
                                                bool builtin);

/// The file (not numbered) that `output` names for `source`, as outputPatternProblem allows.
std::string outputFileFor(const std::string& output, const std::string& source);

/// A message naming two of `inputs` that "%n" cannot tell apart (the same base name without
/// extension), or nullopt when every input has a name of its own.
std::optional<std::string> sameNamedInputs(const std::vector<std::string>& inputs);

} // namespace snaptool
