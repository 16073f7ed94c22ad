// Replays every page of arbitrary bytes onto a small raster page, as the screen preview does:
// any input must end in a clear failure or a finished replay, never a crash, a hang or an
// allocation sized by the input.
#include "devices/RPRenderDevice.h"
#include "fuzz/platform/FuzzSupport.h"
#include "platform/core/Errors.h"
#include "platform/gdi/RasterSurface.h"
#include "snapshot/PagePlayer.h"

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The bitmap is this small whatever page size the input names.
constexpr int kBitmapWidth = 204;
constexpr int kBitmapHeight = 264;
constexpr int kDpi = 24;
// Pages beyond this are not replayed; every page is read the same way.
constexpr std::uint16_t kMaxPages = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::ensureGuiApplication();
    platform::TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    // One page image for the whole run, white again for every input: allocating it anew costs
    // more than many a short input's replay under AddressSanitizer.
    static QImage pageImage(kBitmapWidth, kBitmapHeight, QImage::Format_RGB32);
    pageImage.fill(0xFFFFFFFFu);
    platform::gdi::RasterSurface bitmap(pageImage, kDpi, kDpi);
    preview::TRPRenderDevice device;
    device.BindCanvas(&bitmap);
    snapshot::TPagePlayer player(snapshot::rdPreview);
    player.SetDevice(&device);
    player.SetStreamMode(snapshot::smUser);
    player.AttachStream(&stream);
    try {
        player.BeginRun();
        player.SetResolution(kDpi, kDpi);
        const std::uint16_t count = std::min(player.PageCount(), kMaxPages);
        for (std::uint16_t page = 1; page <= count; ++page) {
            player.PlayPage(page);
        }
    } catch (const platform::Exception&) {
    }
    player.EndRun();
    return 0;
}
