// Every back end starts with the same drawing state and brings all of it back on restore: a
// picture recorded, a page rendered and a page printed begin from one set of defaults.
#include "platform/gdi/DrawingState.h"

#include "platform/gdi/RasterSurface.h"
#include "platform/gdi/VectorSurface.h"
#include "platform/pictures/EmfRecorder.h"
#include "tests/platform/gdi/RecordingSurface.h"
#include "tests/platform/pictures/PictureTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

namespace gdi = platform::gdi;

/// The surface's state as the Surface calls report it.
gdi::DrawingState stateOf(const gdi::Surface& s) {
    // Reading through the getters lets back ends be compared however they store their state. A
    // part added to DrawingState needs a line here, in expectDefaults and in changeEverything, or
    // these tests will not notice it.
    gdi::DrawingState state;
    state.pen = s.pen();
    state.brush = s.brush();
    state.bkMode = s.bkMode();
    state.bkColor = s.bkColor();
    state.textColor = s.textColor();
    state.textAlign = s.textAlign();
    state.fillMode = s.polyFillMode();
    state.arcDirection = s.arcDirection();
    state.stretchMode = s.stretchMode();
    state.position = s.currentPosition();
    state.world = s.worldTransform();
    state.font = s.font();
    return state;
}

// Compares part by part, so a failure shows which default is off. It serves both tests: for a new
// surface and for a restored one.
void expectDefaults(const gdi::DrawingState& state) {
    EXPECT_EQ(state.pen, (gdi::Pen{gdi::psSolid, gdi::pmCopy, 1, gdi::clBlack}));
    EXPECT_EQ(state.brush, (gdi::Brush{gdi::bsSolid, gdi::clWhite, nullptr}));
    EXPECT_EQ(state.bkMode, gdi::BkMode::Opaque);
    EXPECT_EQ(state.bkColor, gdi::clWhite);
    EXPECT_EQ(state.textColor, gdi::clBlack);
    EXPECT_EQ(state.textAlign,
              (gdi::TextAlign{gdi::HorizontalAlign::Left, gdi::VerticalAlign::Top, false}));
    EXPECT_EQ(state.fillMode, gdi::PolyFillMode::Alternate);
    EXPECT_EQ(state.arcDirection, gdi::ArcDirection::CounterClockwise);
    EXPECT_EQ(state.stretchMode, gdi::StretchMode::ColorOnColor);
    EXPECT_EQ(state.position, (gdi::Point{0, 0}));
    EXPECT_TRUE(state.world.isIdentity());
    EXPECT_EQ(state.font, nullptr);
}

/// Sets every part of the state away from its default.
void changeEverything(gdi::Surface& s) {
    // Each value must differ from its counterpart in expectDefaults, otherwise a restore that
    // forgets that part would go unnoticed.
    s.setPen({gdi::psDash, gdi::pmXor, 3, gdi::rgb(200, 0, 0)});
    s.setBrush({gdi::bsCross, gdi::rgb(0, 0, 200), nullptr});
    s.setBkMode(gdi::BkMode::Transparent);
    s.setBkColor(gdi::rgb(1, 2, 3));
    s.setTextColor(gdi::rgb(4, 5, 6));
    s.setTextAlign({gdi::HorizontalAlign::Center, gdi::VerticalAlign::Baseline, true});
    s.setPolyFillMode(gdi::PolyFillMode::Winding);
    s.setArcDirection(gdi::ArcDirection::Clockwise);
    s.setStretchMode(gdi::StretchMode::Halftone);
    s.moveTo({7, 8});
    s.setWorldTransform({2, 0, 0, 2, 10, 20});
    gdi::LogFont font;
    font.faceName = "Arial";
    font.height = -20;
    // The font comes from the surface it is selected into, as each back end makes its own.
    s.selectFont(s.createFont(font));
}

// The function in `with` builds a surface, lends it to the callback and destroys it afterwards, so
// a test must not keep the reference. This hides that the surfaces are constructed differently.
struct Backend {
    const char* name;
    std::function<void(const std::function<void(gdi::Surface&)>&)> with;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; otherwise
// it would show the object's raw bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

class DrawingState : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override { pictures_test::ensureGuiApplication(); }
};

TEST_P(DrawingState, StartsFromTheDefaults) {
    GetParam().with([](gdi::Surface& s) { expectDefaults(stateOf(s)); });
}

TEST_P(DrawingState, RestoreBringsBackEveryPart) {
    GetParam().with([](gdi::Surface& s) {
        const int level = s.save();
        changeEverything(s);
        // Shows that the changes took hold before the restore; a surface that ignored its setters
        // would otherwise pass.
        EXPECT_NE(stateOf(s).pen, gdi::Pen{});
        s.restore(level);
        expectDefaults(stateOf(s));
    });
}

// The table holds only functions, so no surface exists until a test body runs, after SetUp has
// made the GUI application.
const Backend backends[] = {
    {"raster",
     [](const auto& use) {
         gdi::RasterSurface s(64, 64);
         use(s);
     }},
    {"vector",
     [](const auto& use) {
         // Declared before the surface so that it is destroyed after it; the surface paints on
         // this image.
         QImage page(64, 64, QImage::Format_RGB32);
         gdi::VectorSurface s(page);
         use(s);
     }},
    {"emf_recorder",
     [](const auto& use) {
         platform::EmfRecorder s({64, 64});
         use(s);
     }},
    {"recording",
     [](const auto& use) {
         testing_support::RecordingSurface s({64, 64});
         use(s);
     }},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, hence
// emf_recorder.
std::string backendName(const testing::TestParamInfo<Backend>& backend) {
    return backend.param.name;
}

INSTANTIATE_TEST_SUITE_P(Backends, DrawingState, testing::ValuesIn(backends), backendName);

} // namespace
