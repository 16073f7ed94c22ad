// Plays any bytes that pass the EMF header check onto a small raster surface.
#include "fuzz/platform/FuzzSupport.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/EmfPlayer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::ensureGuiApplication();
    const platform::ByteView file({data, size});
    if (const auto header = platform::readEmfHeader(file)) {
        platform::gdi::RasterSurface surface(48, 48);
        platform::playEmf(surface, file, *header, {0, 0, 48, 48});
    }
    return 0;
}
