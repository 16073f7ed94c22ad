// A snapshot of pictures for tests of output that is written in large blocks, and of work
// that is worth sharing out: each page one picture of noise, which no encoding makes much
// smaller than its 30 KB.
#pragma once

#include "tests/snapshot/FiledSnapshot.h"
#include "tests/support/BmpBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

/// A letter-size snapshot titled "Claim pictures" of `pages` pages, each a 100 × 100 picture of
/// noise of its own above the text "Sheet <n>".
inline std::vector<unsigned char> noisePictureSnapshot(int pages) {
    std::uint32_t noise = 1;
    return filedSnapshot(
        {.title = "Claim pictures"}, pages, [&noise](snapshot::TReportFiler& filer, int page) {
            std::vector<std::uint8_t> bmp = bmpFileBytes(100, 100, 0);
            for (std::size_t i = 54; i < bmp.size(); ++i) {
                noise = noise * 1103515245 + 12345;
                bmp[i] = static_cast<std::uint8_t>(noise >> 16);
            }
            filer.BitmapInRect(snapshot::TGraphicRef(snapshot::gkBitmap, bmp), 1, 1, 3, 3);
            filer.SetLineY(4);
            filer.TextFromLeft("Sheet " + std::to_string(page), 1);
        });
}

} // namespace testing_support
