// Any bytes as an INI file: reading must not fail, and a write must read back while leaving
// every other key as it was.
#include "platform/ini/IniText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view sections[] = {"Adjustrack", "S", "x"};
    const std::string_view keys[] = {"ATPass", "k", "x"};

    const std::string written = platform::writeIniValue(text, "s", "K", "written");
    require(platform::readIniValue(written, "S", "k") == "written");
    for (const std::string_view section : sections) {
        for (const std::string_view key : keys) {
            const auto before = platform::readIniValue(text, section, key);
            if (section != "S" || key != "k") {
                require(platform::readIniValue(written, section, key) == before);
            }
        }
    }
    return 0;
}
