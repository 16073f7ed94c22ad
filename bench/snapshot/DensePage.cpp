/*
 * Drives the snapshot writer over a memory stream to build one page: 150 rows of 20 numbered
 * cells, then a row of short ticks.
 */
#include "bench/snapshot/DensePage.h"

#include "devices/RPRenderDevice.h"
#include "platform/core/Stream.h"
#include "snapshot/RPFiler.h"

#include <string>

namespace bench {

std::vector<std::uint8_t> densePage() {
    preview::TRPRenderDevice device;
    platform::TMemoryStream out;
    snapshot::TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    filer.SetLineBuffering(false);
    filer.BeginDoc();
    filer.SetFontSize(7);
    for (int row = 0; row < 150; ++row) {
        const double y = 0.5 + row * 0.066;
        filer.SetFontBold(row % 10 == 0);
        filer.SetLineY(y + 0.055);
        for (int column = 0; column < 20; ++column) {
            filer.TextFromLeft("C" + std::to_string(row * 20 + column), 0.3 + column * 0.4);
        }
        if (row % 2 == 0) {
            filer.MoveTo(0.3, y);
            filer.LineTo(8.2, y);
        }
    }
    // These 226 ticks and the 75 rules above the even rows make 301 lines; the last tick stands at
    // 0.3 + 225 * 0.035 = 8.175.
    for (int column = 0; column <= 225; ++column) {
        const double x = 0.3 + column * 0.035;
        filer.MoveTo(x, 0.5);
        filer.LineTo(x, 0.52);
    }
    filer.EndDoc();
    return out.bytes();
}

} // namespace bench
