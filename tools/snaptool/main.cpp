// snaptool: the snapshot engine of Snapview without a window, for scripts and batch work.
#include "BuildConstants.h"
#include "platform/core/MessageBox.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"

#include <cstdio>
#include <string_view>

namespace {

// One row of the verb table: main() compares name with the first argument and returns what run
// returns as the exit status, while printUsage() prints summary.
struct Verb {
    std::string_view name;
    int (*run)(const snaptool::Arguments&);
    // printUsage() indents only the first line by two spaces; the lines after it must carry their
    // own indentation.
    std::string_view summary;
};

// The rows appear in the usage text in this order, and main() searches the same table, so a verb
// added here is both callable and listed. The signature of run is the same for each verb, which
// lets main() call them without knowing which one it has.
constexpr Verb kVerbs[] = {
    {"info", snaptool::runInfoCommand,
     "info FILE | --builtin   header and pages of a snapshot as JSON\n"
     "  info INPUT... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N]\n"
     "                          of many inputs one JSON object a line, its \"file\" the input"},
    {"expand", snaptool::runExpandCommand,
     "expand PACKAGE.VPZ      expand a package next to itself"},
    {"picture", snaptool::runPictureCommand,
     "picture FILE -o OUT.png [--width W] [--height H] [--background #RRGGBB]\n"
     "                          render a BMP, ICO, EMF or WMF file to PNG; without --width and\n"
     "                          --height at its natural size, at most 4096 pixels on the longer\n"
     "                          side"},
    {"text", snaptool::runTextCommand,
     "text FILE|--builtin [--page N]\n"
     "                          the texts of each page as the preview draws them\n"
     "  text INPUT... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] [--page N]\n"
     "                          of many inputs each headed \"==> FILE <==\", as head does"},
    {"render", snaptool::runRenderCommand,
     "render FILE|--builtin [--page N] [--dpi D] [--zoom Z] -o OUT.png\n"
     "                          a page as the preview's bitmap shows it\n"
     "  render FILE|--builtin --pages SELECTION [-j N] [--dpi D] [--zoom Z] -o PATTERN\n"
     "                          every selected page into a file of its own, named by PATTERN\n"
     "                          with the page number for its %d (page-%03d.png), on N workers\n"
     "  render INPUT... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] [--update]\n"
     "         [--page N | --pages SELECTION] [--dpi D] [--zoom Z] -o PATTERN\n"
     "                          each input into files of its own, named by PATTERN with the\n"
     "                          input's base name for its %n (png/%n-%03d.png), on N workers"},
    {"pdf", snaptool::runPdfCommand,
     "pdf FILE|--builtin -o OUT.pdf [--pages SELECTION] [-j N]\n"
     "                          the selected pages as a printer gets them, as PDF; a long\n"
     "                          document in parts on at most N workers (-j 1: in one run)\n"
     "  pdf INPUT... [-r] [--files-from LIST [-0]] [--shard K/N] [-j N] [--update]\n"
     "      -o PATTERN [--pages SELECTION]\n"
     "                          each input into a PDF of its own, named by PATTERN with the\n"
     "                          input's base name for its %n (out/%n.pdf), on N workers"},
    {"grep", snaptool::runGrepCommand,
     "grep [-i] [-F|-E] [-l|-c] [--json] PATTERN INPUT... [-r] [--files-from LIST [-0]]\n"
     "       [--shard K/N] [-j N]\n"
     "                          the texts pages draw that match PATTERN, as FILE:PAGE:TEXT;\n"
     "                          as in grep, -i any case, -F a fixed string, -E an extended\n"
     "                          expression (else a basic one), -e PATTERN for one that starts\n"
     "                          with -, -l the names of the files that match, -c each file's\n"
     "                          count; --json one object a match: file, page, text, and the\n"
     "                          match's start and end (bytes of the UTF-8 text). Status 0 when\n"
     "                          a text matched, 1 when none did, 2 when an input failed"},
};

// The inputs of the verbs that take many, and how a batch runs.
constexpr std::string_view kBatchNotes =
    "\ninputs of info, text, render, pdf and grep:\n"
    "  INPUT is a snapshot or package file, or a folder: the .VFP and .VPZ files in it\n"
    "  -r                      folders with the snapshots of their whole tree\n"
    "  --files-from LIST       the input names in the file LIST (- for stdin), one a line;\n"
    "                          with -0 each ended by a NUL byte, as find prints them with\n"
    "                          its print0 action\n"
    "  --shard K/N             only the inputs whose place in the sorted list (from 0) is K\n"
    "                          modulo N, for N machines that share an archive\n"
    "  --update                (render, pdf) leave an input whose outputs are newer than it\n"
    "  -j N                    N workers across the inputs (default: one a processor)\n"
    "  An input that fails is reported as \"snaptool: FILE: MESSAGE\" and the others go on;\n"
    "  the status is then 1 (2 for grep). On a terminal a line counts files and pages.\n";

// The caller picks the stream: stdout when help was asked for, stderr when the usage follows an
// error, so that a script reading stdout gets no help text mixed into its data.
void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: snaptool VERB [ARGUMENTS]\n\nverbs:\n");
    for (const Verb& verb : kVerbs) {
        // The summary is passed as data, not as the format, because it contains %d and %n, which
        // printf would take for conversions. The precision is needed as a string_view promises no
        // terminating NUL, and printf expects it as an int.
        std::fprintf(out, "  %.*s\n", static_cast<int>(verb.summary.size()), verb.summary.data());
    }
    std::fprintf(out, "\nFILE is a snapshot (.VFP) or a package (.VPZ), which is read in place.\n");
    // The notes start with a newline of their own, which makes the empty line after the FILE
    // sentence.
    std::fprintf(out, "%.*s", static_cast<int>(kBatchNotes.size()), kBatchNotes.data());
}

} // namespace

// Handles the options that stand in place of a verb, then passes control to the matching row of
// kVerbs. The status is 0 for help and version, kExitUsage for a missing or unknown verb, and
// otherwise whatever the verb returns.
int main(int argc, char** argv) {
    // Boxes a window would show become lines on stderr (the default message-box service).
    platform::setApplicationTitle("snaptool");
    // Must come before argv[1] is read; it also ensures that argv + 2 below is not past argv +
    // argc.
    if (argc < 2) {
        printUsage(stderr);
        return snaptool::kExitUsage;
    }
    const std::string_view verb = argv[1];
    // Looked at only as the first argument: in "snaptool render --help" the word goes to the
    // render verb with its other arguments.
    if (verb == "--help" || verb == "-h") {
        printUsage(stdout);
        return 0;
    }
    if (verb == "--version") {
        std::printf("snaptool %.*s\n", static_cast<int>(valmor::build::Version.size()),
                    valmor::build::Version.data());
        return 0;
    }
    // Drops the program name and the verb: "snaptool text a.vfp --page 3" has argc 5 and leaves
    // the three arguments "a.vfp", "--page" and "3". With a verb alone the range is empty, and it
    // is up to the verb to complain.
    const snaptool::Arguments args(argv + 2, argv + argc);
    for (const Verb& candidate : kVerbs) {
        // The whole name must match, case included, so "Render" and "rend" both end up as unknown
        // verbs.
        if (candidate.name == verb) {
            return candidate.run(args);
        }
    }
    // Printed ahead of the long usage text so that the first line on stderr names the problem.
    std::fprintf(stderr, "snaptool: unknown verb '%.*s'\n", static_cast<int>(verb.size()),
                 verb.data());
    printUsage(stderr);
    return snaptool::kExitUsage;
}
