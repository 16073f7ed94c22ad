// Many pages of one snapshot rendered to PNG files by a pool of worker threads.
#pragma once

#include "tools/snaptool/PagePattern.h"
#include "tools/snaptool/PageRender.h"

#include <vector>

namespace snaptool {

/// The number of workers when none is asked for: one per processor the machine has.
int defaultWorkerCount();

/// Renders each of `pages` into the file `pattern` names for it, on `workers` threads, each
/// page in an engine run of its own (as a render of that page alone). On a terminal a progress
/// line on stderr counts the pages done. The first failure stops the work: pages being
/// rendered at that moment are finished, no other is begun, the failure's message is printed
/// and the result is ExitFailure; the files written so far stay. Needs a QGuiApplication.
int renderPages(const RenderSettings& settings, const std::vector<int>& pages,
                const PagePattern& pattern, int workers);

} // namespace snaptool
