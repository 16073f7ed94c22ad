#include "tools/snaptool/PageRender.h"

#include "platform/core/Errors.h"
#include "platform/files/WholeFile.h"
#include "platform/gdi/BitmapLimits.h"
#include "platform/gdi/PageImage.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/PngWriter.h"
#include "tools/snaptool/Replay.h"

#include <QIODevice>
#include <QImage>

#include <cmath>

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
        std::nearbyint(settings.dpi * player.PagePosition().pageWidth * settings.zoom / 100);
    const double height =
        std::nearbyint(settings.dpi * player.PagePosition().pageHeight * settings.zoom / 100);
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
        bitmap.setPen({platform::gdi::psSolid, platform::gdi::pmCopy, 1, platform::gdi::clBlack});
        bitmap.setBrush({platform::gdi::bsSolid, platform::gdi::clWhite, nullptr});
        bitmap.rectangle({0, 0, static_cast<int>(width), static_cast<int>(height)});
        replay.device.BindCanvas(&bitmap);
        player.PlayPage(static_cast<std::uint16_t>(written));
        player.EndRun();
        replay.device.BindCanvas(nullptr);
    }
    platform::writeWholeFile(output,
                             [&](QIODevice& file) { return platform::writePng(image, file); });
    return written;
}

} // namespace snaptool
