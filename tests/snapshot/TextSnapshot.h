// Snapshots of texts for tests: pages written by the snapshot writer, each a list of texts one
// inch below each other.
#pragma once

#include "platform/core/Stream.h"
#include "snapshot/RPFiler.h"
#include "tests/snapshot/MeasuringDevice.h"

#include <string>
#include <vector>

namespace testing_support {

/// A page's texts, each at x = 1.5 in and the next inch down, starting 1.5 in from the top.
using PageTexts = std::vector<std::string>;

/// A letter-size snapshot titled "Claim texts" with a page for each of `pages`.
inline std::vector<unsigned char> textSnapshot(const std::vector<PageTexts>& pages) {
    MeasuringDevice device(96);
    platform::TMemoryStream out;
    snapshot::TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    filer.SetTitle("Claim texts");
    filer.SetPageSize(8.5, 11);
    filer.BeginDoc();
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            filer.NewPage();
        }
        double y = 1.5;
        for (const std::string& text : pages[p]) {
            filer.SetLineY(y);
            filer.TextFromLeft(text, 1.5);
            y += 1;
        }
    }
    filer.EndDoc();
    return {out.bytes().begin(), out.bytes().end()};
}

} // namespace testing_support
