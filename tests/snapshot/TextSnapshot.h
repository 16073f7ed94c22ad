// Snapshots of texts for tests: pages written by the snapshot writer, each a list of texts one
// inch below each other.
#pragma once

#include "tests/snapshot/FiledSnapshot.h"

#include <string>
#include <vector>

namespace testing_support {

/// A page's texts, each at x = 1.5 in and the next inch down, starting 1.5 in from the top.
using PageTexts = std::vector<std::string>;

/// A letter-size snapshot titled "Claim texts" with a page for each of `pages`.
inline std::vector<unsigned char> textSnapshot(const std::vector<PageTexts>& pages) {
    return filedSnapshot({.title = "Claim texts"}, static_cast<int>(pages.size()),
                         [&pages](snapshot::TReportFiler& filer, int page) {
                             double y = 1.5;
                             for (const std::string& text : pages.at(page - 1)) {
                                 filer.SetLineY(y);
                                 filer.TextFromLeft(text, 1.5);
                                 y += 1;
                             }
                         });
}

} // namespace testing_support
