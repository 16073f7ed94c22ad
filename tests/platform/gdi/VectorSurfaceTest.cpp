// The vector back end keeps shapes as shapes and text as text.
#include "platform/gdi/VectorSurface.h"

#include "tests/platform/gdi/SurfaceTestSupport.h"
#include "tests/support/TempDir.h"

#include <QPaintEngine>
#include <QPdfWriter>
#include <QTextItem>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::gdi;

/// A paint device whose engine writes down what it is asked to draw, with the colour used.
class RecordingEngine final : public QPaintEngine {
public:
    // Claiming all features makes QPainter pass its calls on instead of emulating some of them
    // with other calls, which would change the record.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Qt sets the state before the drawing that uses it, and a value is valid only if its dirty
    // flag is set. The last brush and pen are therefore kept for the draw calls that follow.
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & DirtyBrush) {
            brush_ = s.brush();
        }
        if (s.state() & DirtyPen) {
            pen_ = s.pen();
        }
    }
    void drawPath(const QPainterPath&) override { add("path", brush_.color()); }
    void drawRects(const QRectF*, int) override { add("rects", brush_.color()); }
    void drawRects(const QRect*, int) override { add("rects", brush_.color()); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode mode) override {
        // An open polyline is stroked, so the pen gives its colour; a closed polygon counts as a
        // fill and takes the brush's.
        add(mode == PolylineMode ? "polyline" : "polygon",
            mode == PolylineMode ? pen_.color() : brush_.color());
    }
    void drawLines(const QLineF*, int) override { add("lines", pen_.color()); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { add("pixmap", {}); }
    void drawImage(const QRectF& target, const QImage&, const QRectF&,
                   Qt::ImageConversionFlags) override {
        add("image", {});
        // The target rectangles are kept apart from the call names, so that a test can check where
        // each image lands.
        imageTargets.push_back(target);
    }
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        calls.push_back("text:" + item.text().toStdString());
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<std::string> calls;
    std::vector<QRectF> imageTargets;

private:
    void add(const char* what, const QColor& color) {
        calls.push_back(std::string(what) + ":" + color.name().toStdString());
    }
    QBrush brush_;
    QPen pen_;
};

class RecordingDevice final : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // paintEngine() is const but must return a pointer to a changeable engine, hence mutable. The
    // device owns the engine, so the record outlives the surface that drew on it.
    mutable RecordingEngine engine;

protected:
    // 2550 by 3300 pixels at 300 dpi is a page of 8.5 by 11 inches. Logical and physical
    // resolution are equal, so neither brings in a scale of its own.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 2550;
        case PdmHeight:
            return 3300;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        default:
            return QPaintDevice::metric(m);
        }
    }
};

bool contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(VectorSurface, DrawsShapesAndRealText) {
    RecordingDevice device;
    {
        // The inner scope destroys the surface before the calls are read, so whatever it draws up
        // to its end is in the record.
        VectorSurface s(device);
        EXPECT_EQ(s.dpiX(), 300);
        EXPECT_FALSE(s.isRaster());
        s.setBrush({bsSolid, rgb(255, 0, 0), nullptr});
        s.rectangle({100, 100, 400, 300});
        LogFont lf;
        lf.faceName = "Arial";
        // By the GDI convention a negative height is that of the characters without the internal
        // leading. 50 pixels at 300 dpi are 12 points.
        lf.height = -50;
        s.selectFont(s.createFont(lf));
        s.textOut({100, 500}, "Claim total");
    }
    const auto& calls = device.engine.calls;
    EXPECT_TRUE(contains(calls, "path:#ff0000")) << "the fill is a shape";
    // No pen was set, so this black is the one a new surface starts with. One rectangle() call
    // gives both a path filled by the brush and this outline.
    EXPECT_TRUE(contains(calls, "polyline:#000000")) << "the outline is a line";
    EXPECT_TRUE(contains(calls, "text:Claim total"));
    EXPECT_FALSE(contains(calls, "image:"));
}

struct VectorModeCase {
    TPenMode mode;
    Color pen;
    const char* drawn; // the colour, or "" for nothing
};

class VectorModes : public ::testing::TestWithParam<VectorModeCase> {};

// A vector page can't be read back, so a pen mode that combines with the destination is worked out
// as if that were white. The whole list of calls is compared, so a second call for the same line
// fails too.
TEST_P(VectorModes, AreWorkedOutAgainstWhitePaper) {
    const VectorModeCase& c = GetParam();
    RecordingDevice device;
    {
        VectorSurface s(device);
        s.setPen({psSolid, c.mode, 1, c.pen});
        s.moveTo({0, 0});
        s.lineTo({100, 0});
    }
    // An empty string means that the line must not reach the engine at all.
    if (*c.drawn) {
        EXPECT_EQ(device.engine.calls,
                  std::vector<std::string>{std::string("polyline:") + c.drawn});
    } else {
        EXPECT_TRUE(device.engine.calls.empty());
    }
}

// Against white, the inverse is black, XOR with black leaves white and XOR with white gives black.
// AND keeps the blue, while OR gives white again, which needs no drawing. pmWhite is different:
// its white line is drawn, because it must cover what already lies there.
INSTANTIATE_TEST_SUITE_P(Some, VectorModes,
                         ::testing::Values(VectorModeCase{pmCopy, rgb(0, 0, 255), "#0000ff"},
                                           VectorModeCase{pmNop, rgb(0, 0, 255), ""},
                                           VectorModeCase{pmNot, rgb(0, 0, 255), "#000000"},
                                           VectorModeCase{pmXor, clBlack, ""},
                                           VectorModeCase{pmXor, clWhite, "#000000"},
                                           VectorModeCase{pmMask, rgb(0, 0, 255), "#0000ff"},
                                           VectorModeCase{pmMerge, rgb(0, 0, 255), ""},
                                           VectorModeCase{pmWhite, clBlack, "#ffffff"}));

TEST(VectorSurface, CannotReadPixels) {
    RecordingDevice device;
    VectorSurface s(device);
    s.setBrush({bsSolid, clBlack, nullptr});
    // A flood fill has to read pixels to find its border, so here it draws nothing. The black
    // brush would show up in the record if it did.
    s.floodFill({10, 10}, clWhite, FloodFillStyle::Surface);
    EXPECT_EQ(s.getPixel({10, 10}), kColorInvalid);
    EXPECT_TRUE(device.engine.calls.empty());
}

TEST(VectorSurface, ImagesStretchedFarBeyondThePageAreDrawnOnlyWhereTheyLandOnIt) {
    // A reader of the output (a PDF viewer) stretches each image over its whole target: one far
    // larger than the page makes it allocate beyond any bound.
    RecordingDevice device;
    // This must stay equal to the size that RecordingDevice::metric() reports.
    const QRectF page(0, 0, 2550, 3300);
    Image32 image(3, 3, 0xFF102030u);
    {
        VectorSurface s(device);
        s.setBrush({bsSolid, rgb(0, 0, 255), nullptr});
        // The target is 6,000,000 wide and high, so each of the 3 by 3 source pixels covers
        // 2,000,000. The page starts at 0, 0 and lies wholly within the middle one, which spans x
        // from -1,000,000 to 1,000,000 and y from 0 to 2,000,000.
        s.stretchBlt({-3'000'000, -2'000'000, 3'000'000, 4'000'000}, image, {0, 0, 3, 3}, SRCCOPY);
        // The colour passed matches each pixel of the image, which is filled with 0x102030 below
        // its top byte.
        s.brushCopy({1000, -5'000'000, 9'000'000, 2000}, image, {0, 0, 3, 3},
                    rgb(0x10, 0x20, 0x30));
        s.alphaBlend({-1'000'000, 100, 1'000'000, 200}, image, {0, 0, 3, 3});
        s.stretchBlt({100, 100, 700, 400}, image, {0, 0, 3, 3}, SRCCOPY); // on the page
    }
    const auto& targets = device.engine.imageTargets;
    // The test must stop here if nothing was drawn, as back() below needs an element.
    ASSERT_FALSE(targets.empty());
    QRectF covered;
    for (const QRectF& t : targets) {
        EXPECT_TRUE(page.contains(t))
            << t.x() << "," << t.y() << " " << t.width() << "x" << t.height();
        // A default QRectF is null, and uniting it with a rectangle gives that rectangle, so no
        // corner of its own is added.
        covered |= t;
    }
    EXPECT_EQ(covered, page) << "the first image covers the whole page";
    EXPECT_EQ(targets.back(), QRectF(100, 100, 600, 300)) << "an image on the page stays whole";
}

TEST(VectorSurface, WritesAPdfWithAFont) {
    testing_support::TempDir dir;
    const auto file = dir / "page.pdf";
    {
        // The writer is declared before the surface and so destroyed after it. Both must be gone
        // before the file is read, since the end of a PDF is written when painting finishes.
        QPdfWriter writer(QString::fromStdString(file.string()));
        // Set before the surface is built, so that its coordinates count in 1/300 inch.
        writer.setResolution(300);
        VectorSurface s(writer);
        LogFont lf;
        lf.faceName = "Times New Roman";
        lf.height = -40;
        s.selectFont(s.createFont(lf));
        s.textOut({300, 300}, "Adjuster");
        s.ellipse({300, 400, 900, 800});
    }
    const auto bytes = testing_support::readFile(file);
    const std::string pdf(bytes.begin(), bytes.end());
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("/Type /Font"), std::string::npos);
    // The requested face is replaced by Liberation Serif, so the test needs that font where it
    // runs. A font object in the file shows that the text was not turned into outlines or an
    // image.
    EXPECT_NE(pdf.find("LiberationSerif"), std::string::npos);
}

} // namespace
