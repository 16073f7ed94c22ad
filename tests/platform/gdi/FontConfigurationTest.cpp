// The font configuration loaded ahead of the toolkit must match fonts exactly as the one the
// font library loads for itself: same faces, same rendering settings, for every family, style
// and size the reports' texts ask for.
#include "platform/gdi/FontConfiguration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <string>

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

/// The face and render settings `config` gives the request, as the toolkit asks for them.
PatternPtr bestMatch(FcConfig* config, const char* request) {
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(request)));
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return PatternPtr(FcFontMatch(config, pattern.get(), &result));
}

std::string describe(FcPattern* pattern) {
    FcChar8* text = FcPatternFormat(
        pattern, reinterpret_cast<const FcChar8*>(
                     "%{family} %{style} %{file} hintstyle=%{hintstyle} antialias=%{antialias}"));
    std::string described = text != nullptr ? reinterpret_cast<const char*>(text) : "(none)";
    FcStrFree(text);
    return described;
}

TEST(FontConfiguration, MatchesAsTheLibrarysOwnStartUp) {
    platform::gdi::loadFontConfiguration();
    platform::gdi::loadFontConfiguration(); // a second call changes nothing
    FcConfig* loaded = FcConfigGetCurrent();
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(FcInit()); // the library's start-up finds it ready and keeps it
    ASSERT_EQ(FcConfigGetCurrent(), loaded);

    const ConfigPtr own(FcInitLoadConfigAndFonts());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own.get(), loaded);

    // On the machines the rules were distilled on, the distilled rules are what is compared.
    if (!platform::gdi::loadedDistilledFontRules()) {
        std::printf("note: the system's configuration is not the distilled one\n");
    }

    // Metric aliases, generic families, pitch and weight requests, synthetic bold and italic,
    // small sizes of faces hinted differently there, families only a Latin rule classifies,
    // faces outside the configuration's folders and one nobody has: every rule kind the
    // reports lean on.
    for (const char* request : {"Arial",
                                "Times New Roman:bold",
                                "Courier New:italic",
                                "sans-serif",
                                "serif",
                                "monospace",
                                "Helvetica:pixelsize=13",
                                "Symbol",
                                "Tahoma",
                                "MS Sans Serif",
                                "No Such Face Anywhere",
                                ":spacing=100",
                                "Liberation Sans:weight=200:pixelsize=600",
                                "Arial:bold:italic",
                                "Arial Narrow",
                                "Times",
                                "Courier:pixelsize=11",
                                "Verdana",
                                "Georgia:italic",
                                "Tahoma:bold",
                                "MS Sans Serif:pixelsize=11:weight=200",
                                "DejaVu Sans:pixelsize=6",
                                "No Such Face Anywhere:pixelsize=7",
                                "Nimbus Sans:bold",
                                "Wingdings",
                                "Palatino",
                                "Bookman Old Style",
                                "Century Gothic",
                                "Liberation Mono:oblique"}) {
        SCOPED_TRACE(request);
        const PatternPtr ours = bestMatch(loaded, request);
        const PatternPtr theirs = bestMatch(own.get(), request);
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(theirs, nullptr);
        EXPECT_TRUE(FcPatternEqual(ours.get(), theirs.get()))
            << "ours:   " << describe(ours.get()) << "\ntheirs: " << describe(theirs.get());
    }
}

} // namespace
