// Snapshots written for tests by the snapshot writer itself, so that a test states only what
// its pages draw.
#pragma once

#include "platform/core/Stream.h"
#include "snapshot/RPFiler.h"
#include "tests/snapshot/MeasuringDevice.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

/// How a test snapshot begins: its title (the writer's own when none is given) and the size of
/// its first page, in inches.
struct SnapshotStart {
    std::optional<std::string> title = std::nullopt;
    double pageWidth = 8.5;
    double pageHeight = 11;
};

/// Draws the page `page` (counted from 1) of a test snapshot.
using PageDrawing = std::function<void(snapshot::TReportFiler& filer, int page)>;

/// A snapshot of `pageCount` pages as `TReportFiler` writes it on a 96 dpi MeasuringDevice.
/// The next page begins after `drawPage` returns, so a drawing may set the size of the page
/// that follows its own.
inline std::vector<unsigned char> filedSnapshot(const SnapshotStart& start, int pageCount,
                                                const PageDrawing& drawPage) {
    MeasuringDevice device(96);
    platform::TMemoryStream out;
    snapshot::TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    if (start.title) {
        filer.SetTitle(*start.title);
    }
    filer.SetPageSize(start.pageWidth, start.pageHeight);
    filer.BeginDoc();
    for (int page = 1; page <= pageCount; ++page) {
        drawPage(filer, page);
        if (page < pageCount) {
            filer.NewPage();
        }
    }
    filer.EndDoc();
    return {out.bytes().begin(), out.bytes().end()};
}

} // namespace testing_support
