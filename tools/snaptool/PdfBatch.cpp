/*
 * Checks that the inputs' names differ, then runs one job per input of this shard through
 * runBatch, and turns the count of failures into the exit status.
 */
#include "tools/snaptool/PdfBatch.h"

#include "preview/PdfExport.h"
#include "snapshot/PageSelection.h"
#include "tools/snaptool/Batch.h"
#include "tools/snaptool/CommandLine.h"
#include "tools/snaptool/OutputPattern.h"
#include "tools/snaptool/PdfParts.h"
#include "tools/snaptool/Replay.h"

#include <cstdio>

namespace snaptool {

int writePdfs(const PdfBatch& batch) {
    const std::vector<std::string> inputs = listInputs(batch.inputs);
    // Two inputs of one name would write the same PDF. The whole list is compared, before shardOf
    // picks from it, so a clash is found even between inputs of different shards.
    if (const auto clash = sameNamedInputs(inputs)) {
        std::fprintf(stderr, "snaptool: %s\n", clash->c_str());
        return kExitUsage;
    }
    const snapshot::TPageSelection selection(snapshot::kDefaultFirstPage,
                                             snapshot::kDefaultLastPage, batch.pages);
    const InputWork work = [&](const std::string& input, InputOutcome& outcome) {
        const std::string output = outputFileFor(batch.output, input);
        if (batch.update && isNewerThan(output, input)) {
            outcome.skipped = true;
            return;
        }
        // The workers go to the inputs: each PDF is written in one run.
        const PdfJob job{input, output, selection, "snaptool"};
        outcome.failed = writePdf(job, 1) != 0;
        if (!outcome.failed) {
            // writePdf gives only a status, so the page count is read from the input again; if
            // that gives none, 0 is counted with.
            const int pageCount = snapshotPageCount(input).value_or(0);
            outcome.pages = static_cast<std::size_t>(preview::CountPdfPages(selection, pageCount));
        }
    };
    return runBatch(shardOf(inputs, batch.inputs), {batch.inputs.workerCount(), false}, work)
                       .failed > 0
               ? kExitFailure
               : 0;
}

} // namespace snaptool
