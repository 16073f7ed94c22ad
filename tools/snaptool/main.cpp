// snaptool: the snapshot engine of Snapview without a window, for scripts and batch work.
#include "BuildConstants.h"
#include "platform/core/MessageBox.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/Commands.h"

#include <cstdio>
#include <string_view>

namespace {

struct Verb {
    std::string_view name;
    int (*run)(const snaptool::Arguments&);
    std::string_view summary;
};

constexpr Verb kVerbs[] = {
    {"info", snaptool::runInfoCommand,
     "info FILE | --builtin   header and pages of a snapshot as JSON"},
    {"expand", snaptool::runExpandCommand,
     "expand PACKAGE.VPZ      expand a package next to itself"},
    {"picture", snaptool::runPictureCommand,
     "picture FILE -o OUT.png [--width W] [--height H] [--background #RRGGBB]\n"
     "                          render a BMP, ICO, EMF or WMF file to PNG; without --width and\n"
     "                          --height at its natural size, at most 4096 pixels on the longer\n"
     "                          side"},
    {"text", snaptool::runTextCommand,
     "text FILE|--builtin [--page N]\n"
     "                          the texts of each page as the preview draws them"},
    {"render", snaptool::runRenderCommand,
     "render FILE|--builtin [--page N] [--dpi D] [--zoom Z] -o OUT.png\n"
     "                          a page as the preview's bitmap shows it\n"
     "  render FILE|--builtin --pages SELECTION [-j N] [--dpi D] [--zoom Z] -o PATTERN\n"
     "                          every selected page into a file of its own, named by PATTERN\n"
     "                          with the page number for its %d (page-%03d.png), on N workers"},
    {"pdf", snaptool::runPdfCommand,
     "pdf FILE|--builtin -o OUT.pdf [--pages SELECTION] [-j N]\n"
     "                          the selected pages as a printer gets them, as PDF; a long\n"
     "                          document in parts on at most N workers (-j 1: in one run)"},
};

void printUsage(std::FILE* out) {
    std::fprintf(out, "usage: snaptool VERB [ARGUMENTS]\n\nverbs:\n");
    for (const Verb& verb : kVerbs) {
        std::fprintf(out, "  %.*s\n", static_cast<int>(verb.summary.size()), verb.summary.data());
    }
    std::fprintf(out, "\nFILE is a snapshot (.VFP) or a package (.VPZ), which is read in place.\n");
}

} // namespace

int main(int argc, char** argv) {
    // Boxes a window would show become lines on stderr (the default message-box service).
    platform::setApplicationTitle("snaptool");
    if (argc < 2) {
        printUsage(stderr);
        return snaptool::kExitUsage;
    }
    const std::string_view verb = argv[1];
    if (verb == "--help" || verb == "-h") {
        printUsage(stdout);
        return 0;
    }
    if (verb == "--version") {
        std::printf("snaptool %.*s\n", static_cast<int>(valmor::build::Version.size()),
                    valmor::build::Version.data());
        return 0;
    }
    const snaptool::Arguments args(argv + 2, argv + argc);
    for (const Verb& candidate : kVerbs) {
        if (candidate.name == verb) {
            return candidate.run(args);
        }
    }
    std::fprintf(stderr, "snaptool: unknown verb '%.*s'\n", static_cast<int>(verb.size()),
                 verb.data());
    printUsage(stderr);
    return snaptool::kExitUsage;
}
