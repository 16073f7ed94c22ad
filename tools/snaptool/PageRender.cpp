#include "tools/snaptool/PageRender.h"

#include "devices/PageFrame.h"
#include "devices/RPRenderDevice.h"
#include "platform/core/Errors.h"
#include "platform/files/WholeFile.h"
#include "platform/gdi/BitmapLimits.h"
#include "platform/gdi/PageImage.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/PngWriter.h"
#include "tools/snaptool/Replay.h"

#include <QIODevice>
#include <QImage>

namespace snaptool {

std::optional<int> renderPage(const RenderSettings& settings, int page, const std::string& output) {
    PreviewReplay replay(settings.source);
    if (!replay.begin(settings.dpi, settings.zoom)) {
        return std::nullopt;
    }
    snapshot::TPagePlayer& player = replay.player;
    // The page record gives the page's size, and the number of the page the walk ended on.
    player.GotoPage(static_cast<std::uint16_t>(page));
    const int written = player.PagePosition().pageNumber;
    const double width =
        preview::PagePixels(player.PagePosition().pageWidth, settings.dpi, settings.zoom);
    const double height =
        preview::PagePixels(player.PagePosition().pageHeight, settings.dpi, settings.zoom);
    platform::gdi::checkBitmapSize(width, height);
    QImage image = platform::gdi::newPageImage(static_cast<int>(width), static_cast<int>(height));
    if (image.isNull()) {
        throw platform::EOutOfMemory(); // Qt's answer when it cannot have the memory
    }
    {
        // The surface's painter ends with it, before the page is encoded: an image still being
        // painted on would be copied by the encoder.
        platform::gdi::RasterSurface bitmap(image, settings.dpi, settings.dpi);
        // The paper and its frame cover every pixel, so the image is not filled first.
        preview::DrawPaper(bitmap, {0, 0, static_cast<int>(width), static_cast<int>(height)});
        const preview::TCanvasBinding bound(replay.device, bitmap);
        player.PlayPage(static_cast<std::uint16_t>(written));
        player.EndRun();
    }
    platform::writeWholeFile(output,
                             [&](QIODevice& file) { return platform::writePng(image, file); });
    return written;
}

} // namespace snaptool
