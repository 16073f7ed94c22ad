#include "platform/gdi/FontConfiguration.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <string_view>
#include <system_error>

namespace platform::gdi {

namespace {

struct DistilledSource {
    std::string_view name; // below the configuration folder
    std::uintmax_t size;
};

#include "platform/gdi/DistilledFontRules.inc"

bool namesACacheFolder(FcConfig* config) {
    FcStrList* folders = FcConfigGetCacheDirs(config);
    const bool any = folders != nullptr && FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return any;
}

bool sizeIs(const std::filesystem::path& file, std::uintmax_t size) {
    std::error_code error;
    return std::filesystem::file_size(file, error) == size && !error;
}

/// Whether the system's configuration is still made of the files the distilled rules were
/// taken from, and nobody points the library at another one. A file added, removed, renamed or
/// changed in size leaves the start-up to the whole configuration.
bool systemIsAsDistilled() {
    for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
        if (std::getenv(variable) != nullptr) {
            return false;
        }
    }
    const std::filesystem::path folder(kDistilledFrom);
    std::size_t listed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "conf.d", error)) {
        (void)entry;
        ++listed;
    }
    if (error || listed + 1 != std::size(kDistilledSources)) {
        return false;
    }
    for (const DistilledSource& source : kDistilledSources) {
        if (!sizeIs(folder / source.name, source.size)) {
            return false;
        }
    }
    return true;
}

/// Parses the configuration: the distilled rules where they still describe the system, else
/// the system's main file and everything it includes.
bool distilled = false;

bool parse(FcConfig* config) {
    if (systemIsAsDistilled()) {
        distilled =
            FcConfigParseAndLoadFromMemory(
                config, reinterpret_cast<const FcChar8*>(kDistilledRules), FcTrue) != FcFalse;
        return distilled;
    }
    // A null name is the library's default: FONTCONFIG_FILE, else its own fonts.conf.
    return FcConfigParseAndLoad(config, nullptr, FcTrue) != FcFalse;
}

void loadOnce() {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        return;
    }
    if (parse(config) && namesACacheFolder(config) && FcConfigBuildFonts(config)) {
        FcConfigSetCurrent(config); // takes its own reference
    } else {
        distilled = false;
    }
    FcConfigDestroy(config);
}

} // namespace

void loadFontConfiguration() {
    static std::once_flag once;
    std::call_once(once, loadOnce);
}

bool loadedDistilledFontRules() {
    return distilled;
}

} // namespace platform::gdi
