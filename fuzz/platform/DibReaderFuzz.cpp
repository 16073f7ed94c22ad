// Reads the bytes as a BMP file and as a packed DIB and draws what decodes.
#include "fuzz/platform/FuzzSupport.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/Bitmap.h"
#include "platform/pictures/Dib.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::ensureGuiApplication();
    const std::span<const std::uint8_t> bytes(data, size);
    platform::gdi::RasterSurface surface(32, 32);
    for (const QImage& image : {platform::decodeBmpFile(bytes), platform::decodePackedDib(bytes)}) {
        if (!image.isNull()) {
            platform::TBitmap(platform::toImage32(image)).stretchDraw(surface, {0, 0, 32, 32});
        }
    }
    return 0;
}
