// The source tree's includes against the layers' order: a folder, or a part of platform/, may
// include only itself and the layers below it. CMake cannot see this, since every target has the
// whole tree on its include path.
#include "tests/layering/LayerOrder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using layering::IncludeFault;
using layering::LayerOrder;

// Keeps blanks and empty items between commas, but a trailing comma adds nothing: "a,,b" gives
// "a", "" and "b", while "a,b," gives "a" and "b". An empty list gives no items.
std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        items.push_back(item);
    }
    return items;
}

// Split on the first call and kept, so the reference stays valid for the tests that use it.
const std::vector<std::string>& buildLayers() {
    static const std::vector<std::string> layers = split(VALMOR_LAYER_ORDER);
    return layers;
}

const std::vector<std::string>& buildPlatformParts() {
    static const std::vector<std::string> parts = split(VALMOR_PLATFORM_ORDER);
    return parts;
}

// Gives one line per fault in the file:line form, for example preview/Control.cpp:2: "Unknown.h"
// names no layer.
std::string describe(const std::vector<IncludeFault>& faults) {
    std::string text;
    for (const IncludeFault& fault : faults) {
        text += fault.file + ":" + std::to_string(fault.line) + ": \"" + fault.included + "\" " +
                fault.why + "\n";
    }
    return text;
}

TEST(IncludeOrder, NoProductionIncludeReachesALaterLayer) {
    const LayerOrder order(buildLayers(), buildPlatformParts());
    const std::vector<IncludeFault> faults =
        layering::findIncludeFaults(order, testing_support::sourceDir(), VALMOR_GENERATED_DIR);
    EXPECT_TRUE(faults.empty()) << describe(faults);
}

// The vectors are compared item by item, so a different order fails as well as a missing name. A
// README without the layout section gives empty lists and fails against a build order that has
// entries.
TEST(IncludeOrder, ReadmeLayoutTableListsTheBuildsOrder) {
    std::ifstream in(testing_support::sourceDir() / "README.md");
    ASSERT_TRUE(in);
    std::ostringstream readme;
    readme << in.rdbuf();
    const layering::ReadmeLayout layout =
        layering::readReadmeLayout(readme.str(), buildPlatformParts());
    EXPECT_EQ(layout.folders, buildLayers());
    EXPECT_EQ(layout.platformParts, buildPlatformParts());
}

// The check itself, on a small tree of its own: which includes it lets through.
TEST(IncludeOrder, FindsEveryIncludeAgainstTheOrder) {
    struct Case {
        const char* file;
        const char* included;
        bool allowed;
    };
    const Case cases[] = {
        {"snapshot/Engine.h", "devices/Device.h", true},
        {"devices/Device.cpp", "snapshot/Engine.h", false},
        {"devices/Device.cpp", "devices/Device.h", true},
        {"platform/gdi/Surface.h", "platform/core/Errors.h", true},
        {"platform/core/Errors.cpp", "platform/gdi/Surface.h", false},
        {"tools/main.cpp", "previewer/Window.h", true},
        {"preview/Control.cpp", "previewer/Window.h", false},
        {"preview/Control.cpp", "tests/support/TempDir.h", false},
        {"preview/Control.cpp", "Generated.h", true},
        {"preview/Control.cpp", "Unknown.h", false},
    };
    // The ranks are platform/core 0, platform/gdi 1, devices 2, snapshot 3, preview 4, previewer 5
    // and tools 6. So preview including previewer reaches from 4 up to 5 and is a fault, although
    // one name begins with the other.
    const LayerOrder order({"platform", "devices", "snapshot", "preview", "previewer", "tools"},
                           {"core", "gdi"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " includes " + c.included);
        // A new tree for each case holds just one file with an include, so the faults found belong
        // to that case alone.
        const testing_support::TempDir root;
        std::filesystem::create_directories((root / c.file).parent_path());
        // The include stands on the second line, with blanks around the hash sign, to check both
        // the line count from 1 and the tolerance for spacing.
        root.write(c.file, "// a file\n  #  include \"" + std::string(c.included) + "\"\n");
        std::filesystem::create_directories(root / "generated");
        root.write("generated/Generated.h", "");
        const std::vector<IncludeFault> faults =
            layering::findIncludeFaults(order, root.path(), root / "generated");
        if (c.allowed) {
            EXPECT_TRUE(faults.empty()) << describe(faults);
        } else {
            // Stops the test here when the count is wrong, since the lines below index the first
            // fault.
            ASSERT_EQ(faults.size(), 1U);
            EXPECT_EQ(faults[0].file, c.file);
            EXPECT_EQ(faults[0].line, 2);
            EXPECT_EQ(faults[0].included, c.included);
        }
    }
}

} // namespace
