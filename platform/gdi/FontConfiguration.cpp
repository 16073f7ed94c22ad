#include "platform/gdi/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <mutex>

namespace platform::gdi {

namespace {

bool namesACacheFolder(FcConfig* config) {
    FcStrList* folders = FcConfigGetCacheDirs(config);
    const bool any = folders != nullptr && FcStrListNext(folders) != nullptr;
    FcStrListDone(folders);
    return any;
}

void loadOnce() {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        return;
    }
    // A null name is the library's default: FONTCONFIG_FILE, else its own fonts.conf.
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && namesACacheFolder(config) &&
        FcConfigBuildFonts(config)) {
        FcConfigSetCurrent(config); // takes its own reference
    }
    FcConfigDestroy(config);
}

} // namespace

void loadFontConfiguration() {
    static std::once_flag once;
    std::call_once(once, loadOnce);
}

} // namespace platform::gdi
