/*
 * Rewrites one line on stderr; clear() and finish() act only after show() has written something,
 * so a hidden line leaves no stray output.
 */
#include "tools/snaptool/ProgressLine.h"

#include <cstdio>

namespace snaptool {

void ProgressLine::show(const std::string& text) {
    if (!shown_) {
        return;
    }
    std::fprintf(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    started_ = true;
}

void ProgressLine::clear() {
    if (started_) {
        std::fputs("\r\033[K", stderr);
    }
}

void ProgressLine::finish() {
    if (started_) {
        std::fputc('\n', stderr);
    }
}

} // namespace snaptool
