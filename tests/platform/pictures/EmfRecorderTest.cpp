// The metafile recorder against its twin, the player: a scene drawn on a recorder and played
// back onto a bitmap must look like the same scene drawn on the bitmap directly, and the file
// image must be a well-formed enhanced metafile that another renderer reads too.
#include "platform/pictures/EmfRecorder.h"

#include "platform/gdi/ForwardingSurface.h"
#include "platform/pictures/ByteView.h"
#include "platform/pictures/EmfPlayer.h"
#include "platform/pictures/Metafile.h"
#include "tests/platform/pictures/PictureTestSupport.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using namespace pictures_test;
namespace gdi = platform::gdi;
using platform::ByteView;
using platform::EmfRecorder;

using Scene = std::function<void(gdi::Surface&)>;

// Whole hundredths of a millimetre at 96 and 300 dpi, so that the frame maps onto exactly
// these pixels again.
constexpr int kWidth = 168;
constexpr int kHeight = 120;

// The reference side of the comparisons: the scene runs straight on the raster surface, with
// neither recorder nor player involved.
std::unique_ptr<gdi::RasterSurface> drawnDirectly(const Scene& scene, int dpi) {
    auto surface = std::make_unique<gdi::RasterSurface>(kWidth, kHeight, dpi, dpi);
    scene(*surface);
    return surface;
}

// Returns the complete file image, header and end record included, which played() and walk() take
// as their input.
Bytes recorded(const Scene& scene, int dpi) {
    EmfRecorder recorder({kWidth, kHeight}, dpi, dpi);
    scene(recorder);
    return recorder.metafile();
}

// The target rectangle has the size the scene was recorded at, so playback should need no scaling.
// The dpi has to be the one given to recorded(), or text and frame would be measured against
// another resolution.
std::unique_ptr<gdi::RasterSurface> played(const Bytes& emf, int dpi) {
    auto surface = std::make_unique<gdi::RasterSurface>(kWidth, kHeight, dpi, dpi);
    platform::TMetafile metafile;
    metafile.loadFromBytes(emf);
    metafile.stretchDraw(*surface, {0, 0, kWidth, kHeight});
    return surface;
}

// Compares the colour only and masks the alpha byte out. The loops follow the size of the first
// image, so the second must be at least as large.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        }
    }
    return count;
}

// A measure of how much ink a picture holds. Navy text (0, 0, 128) has a qGray of 20 and counts,
// while the yellow cell behind opaque text (255, 255, 0) has 215 and does not.
int darkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return count;
}

// Six by four pixels, so that swapped axes would show as well. The colours carry a full alpha
// byte, which makes the image opaque.
gdi::Image32 checkerImage() {
    gdi::Image32 image(6, 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.setPixel(x, y, (x + y) % 2 ? 0xFF2040C0u : 0xFFE0C020u);
        }
    }
    image.setPixel(0, 0, 0xFFFF0000u); // marks the top-left corner: a flip would move it
    return image;
}

gdi::Brush brushOf(gdi::TBrushStyle style, gdi::Color color) {
    gdi::Brush brush;
    brush.style = style;
    brush.color = color;
    return brush;
}

// As in a Windows LOGFONT, a negative height gives the character height without internal leading,
// the escapement counts tenths of a degree and 700 is bold. The font is made by the surface that
// draws with it, so a recorded scene goes through the recorder's own createFont.
gdi::FontPtr arial(gdi::Surface& s, int height, int escapement = 0, int weight = 400) {
    gdi::LogFont f;
    f.faceName = "Arial";
    f.height = height;
    f.escapement = escapement;
    f.weight = weight;
    return s.createFont(f);
}

// A scene is run several times on different kinds of surface and the results are compared, so it
// must draw the same on each run: it should keep no state between runs and use nothing beyond the
// Surface interface.
struct SceneCase {
    const char* name;
    Scene scene;
};

// Scenes without text come back pixel for pixel.
const SceneCase exactScenes[] = {
    {"lines in pen styles, widths and raster modes",
     [](gdi::Surface& s) {
         // Gives the raster modes further down a coloured ground to combine with; on a plain one,
         // mistakes in them could go unnoticed.
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(0, 128, 255)));
         s.fillRect({10, 10, 150, 110});
         const gdi::TPenStyle styles[] = {gdi::psSolid, gdi::psDash, gdi::psDot, gdi::psDashDot,
                                          gdi::psDashDotDot};
         int y = 15;
         // The five styles are drawn at y = 15, 25, 35, 45 and 55, each line falling by 4 pixels
         // so that slanted dashes are covered too.
         for (const gdi::TPenStyle style : styles) {
             s.setPen({style, gdi::pmCopy, 1, gdi::rgb(200, 0, 0)});
             s.moveTo({5, y});
             s.lineTo({155, y + 4});
             y += 10;
         }
         // In transparent mode the gaps of a dashed pen leave the ground alone instead of being
         // painted in the background colour.
         s.setBkMode(gdi::BkMode::Transparent);
         s.setPen({gdi::psDash, gdi::pmCopy, 1, gdi::clBlack});
         s.moveTo({5, 70});
         s.lineTo({155, 70});
         // White in xor mode inverts what lies beneath: the blue (0, 128, 255) becomes (255, 127,
         // 0).
         s.setPen({gdi::psSolid, gdi::pmXor, 5, gdi::clWhite});
         s.moveTo({20, 100});
         s.lineTo({140, 80});
         // This mode inverts the destination whatever the pen's colour is.
         s.setPen({gdi::psSolid, gdi::pmNot, 3, gdi::clBlack});
         const gdi::Point zigzag[] = {{10, 112}, {40, 90}, {70, 112}, {100, 90}};
         s.polyline(zigzag);
     }},
    {"shapes with solid, hatched and clear brushes",
     [](gdi::Surface& s) {
         s.setPen({gdi::psSolid, gdi::pmCopy, 2, gdi::rgb(0, 0, 160)});
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(255, 200, 0)));
         s.rectangle({5, 5, 50, 40});
         s.setBrush(brushOf(gdi::bsDiagCross, gdi::rgb(0, 160, 0)));
         // The background colour fills the space between hatch lines while the background mode is
         // opaque. The two hatched shapes after the switch to transparent show the ground there
         // instead.
         s.setBkColor(gdi::rgb(255, 230, 230));
         s.ellipse({55, 5, 105, 40});
         s.setBkMode(gdi::BkMode::Transparent);
         s.setBrush(brushOf(gdi::bsHorizontal, gdi::rgb(160, 0, 0)));
         s.roundRect({110, 5, 155, 40}, 16, 12);
         s.setBrush(brushOf(gdi::bsClear, 0));
         // This style keeps the 4 pixel outline within the rectangle, where a solid pen would
         // straddle its edge.
         s.setPen({gdi::psInsideFrame, gdi::pmCopy, 4, gdi::clBlack});
         s.rectangle({5, 45, 50, 80});
         s.setPen({gdi::psClear, gdi::pmCopy, 1, gdi::clBlack});
         s.setBrush(brushOf(gdi::bsVertical, gdi::rgb(80, 0, 120)));
         s.ellipse({55, 45, 105, 80});
     }},
    {"arcs, chords and pies in both directions",
     [](gdi::Surface& s) {
         s.setPen({gdi::psSolid, gdi::pmCopy, 1, gdi::clBlack});
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(120, 220, 120)));
         // The two points only give directions from the centre (30, 30): due right and due up. One
         // drawing direction therefore yields a quarter of the circle and the other three
         // quarters, so a lost direction is plain to see.
         s.arc({5, 5, 55, 55}, {55, 30}, {30, 5});
         s.chord({60, 5, 110, 55}, {110, 30}, {60, 30});
         s.pie({110, 5, 155, 55}, {155, 30}, {130, 5});
         // The arc that follows is the first one moved down by 55 pixels, so only the direction
         // differs between the two.
         s.setArcDirection(gdi::ArcDirection::Clockwise);
         s.arc({5, 60, 55, 110}, {55, 85}, {30, 60});
         s.pie({60, 60, 110, 110}, {110, 85}, {85, 60});
     }},
    {"polygons in both fill modes, poly-polygons and curves",
     [](gdi::Surface& s) {
         // The outline crosses itself, so the fill mode matters: alternate leaves the pentagon in
         // the middle empty, winding fills it.
         const gdi::Point star[] = {{30, 5}, {45, 55}, {5, 22}, {55, 22}, {15, 55}};
         s.setPen({gdi::psSolid, gdi::pmCopy, 1, gdi::rgb(128, 0, 0)});
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(255, 128, 128)));
         s.polygon(star);
         s.setPolyFillMode(gdi::PolyFillMode::Winding);
         // The same star moved right by 60 pixels, now filled in winding mode.
         const gdi::Point shifted[] = {{90, 5}, {105, 55}, {65, 22}, {115, 22}, {75, 55}};
         s.polygon(shifted);
         // Two squares of four points each, one inside the other and both running the same way
         // round. Only alternate mode leaves the inner one as a hole; winding would fill it, hence
         // the switch back before drawing.
         const gdi::Point rings[] = {{5, 65},  {55, 65}, {55, 115}, {5, 115},
                                     {15, 75}, {45, 75}, {45, 105}, {15, 105}};
         const int counts[] = {4, 4};
         s.setPolyFillMode(gdi::PolyFillMode::Alternate);
         s.polyPolygon(rings, counts);
         s.polyPolyline(rings, counts);
         const gdi::Point curve[] = {{65, 110}, {80, 60}, {120, 140}, {150, 65}};
         s.polyBezier(curve);
         // From here on each call starts where the previous one ended: polylineTo leaves the
         // position at (130, 40), polyBezierTo carries it to (130, 30), and the last line starts
         // there. A position lost along the way would shift the rest.
         s.moveTo({120, 10});
         const gdi::Point steps[] = {{150, 10}, {150, 40}, {130, 40}};
         s.polylineTo(steps);
         const gdi::Point more[] = {{120, 60}, {150, 50}, {130, 30}};
         s.polyBezierTo(more);
         s.lineTo({155, 55});
     }},
    {"fills, frames and pattern operations",
     [](gdi::Surface& s) {
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(0, 0, 200)));
         s.fillRect({5, 5, 60, 40});
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(200, 0, 0)));
         // Frames are drawn with the brush, not the pen.
         s.frameRect({70, 5, 120, 40});
         // The smallest case, a frame around a single pixel.
         s.frameRect({125, 5, 126, 6});
         s.setBrush(brushOf(gdi::bsCross, gdi::rgb(0, 120, 0)));
         s.patBlt({5, 50, 60, 90}, gdi::PATCOPY);
         // Inverts the destination and ignores the brush; it overlaps the hatched area above so
         // that there is something to invert.
         s.patBlt({30, 60, 100, 110}, gdi::DSTINVERT);
         gdi::Brush pattern;
         pattern.pattern = std::make_shared<const gdi::Image32>(checkerImage());
         s.setBrush(pattern);
         s.setPen({gdi::psSolid, gdi::pmCopy, 1, gdi::clBlack});
         s.rectangle({105, 50, 155, 110});
     }},
    {"clips, saved levels and objects selected in them",
     [](gdi::Surface& s) {
         // (The raster surface stops clipping once its clip has been switched off, so the
         // clip here never is.)
         s.setClipRect({0, 0, kWidth, kHeight});
         s.setPen({gdi::psSolid, gdi::pmCopy, 3, gdi::rgb(200, 0, 0)});
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(255, 255, 0)));
         // The level is kept so that the later restore can name it and skip the inner save.
         const int level = s.save();
         s.intersectClipRect({20, 20, 140, 100});
         // Leaves a ring to draw in: the inside of the first rectangle without the hole in its
         // middle.
         s.excludeClipRect({60, 40, 100, 80});
         s.setPen({gdi::psSolid, gdi::pmCopy, 1, gdi::rgb(0, 0, 200)});
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(0, 200, 200)));
         s.ellipse({0, 0, 160, 120});
         s.save();
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(0, 100, 0)));
         s.setClipRect({0, 0, 40, 40});
         s.rectangle({0, 0, 160, 120});
         s.restore(level); // both levels at once: the red pen and yellow brush come back
         // Lies wholly inside the hole cut out above, so it shows only if the restore brought the
         // old clip back along with the pen and brush.
         s.rectangle({70, 50, 90, 70});
         // The fill after this covers the whole height but may only reach the two bottom corners.
         const gdi::Rect two[] = {{0, 100, 30, 120}, {130, 100, 160, 120}};
         s.setClipRects(two, gdi::ClipCombine::Copy);
         s.fillRect({0, 0, 160, 120});
     }},
    {"world transforms",
     [](gdi::Surface& s) {
         s.setPen({gdi::psSolid, gdi::pmCopy, 1, gdi::clBlack});
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(255, 160, 0)));
         // Doubles and then shifts, so the rectangle below covers (10, 5) to (50, 35) in pixels.
         s.setWorldTransform({2, 0, 0, 2, 10, 5});
         s.rectangle({0, 0, 20, 15});
         // This point is pixel (10, 45) under the first transform but would be (60, 20) under the
         // second, so recorder and raster surface have to agree on which one counts for the line.
         s.moveTo({0, 20});
         s.setWorldTransform({1, 0, 0, 1, 60, 0});
         s.lineTo({40, 50}); // the position was set under the first transform
         s.setWorldTransform({});
         s.ellipse({100, 60, 150, 110});
     }},
    {"images stretched, mirrored and blended",
     [](gdi::Surface& s) {
         const gdi::Image32 image = checkerImage();
         s.stretchBlt({5, 5, 65, 45}, image, {0, 0, 6, 4}, gdi::SRCCOPY);
         // The left edge lies beyond the right one, which mirrors the image: its red corner must
         // end up at the top right.
         s.stretchBlt({130, 5, 70, 45}, image, {0, 0, 6, 4}, gdi::SRCCOPY);
         // Takes only the inner 4 by 2 pixels, so no red may appear here.
         s.stretchBlt({5, 50, 45, 90}, image, {1, 1, 5, 3}, gdi::SRCCOPY);
         // SRCPAINT combines source and destination with a bitwise or, and over black that gives
         // the source colours unchanged.
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(0, 0, 0)));
         s.fillRect({60, 60, 150, 110});
         s.stretchBlt({60, 60, 100, 110}, image, {0, 0, 6, 4}, gdi::SRCPAINT);
         gdi::Image32 translucent(4, 4, 0x80FF0000u);
         translucent.setPixel(0, 0, 0xFF00FF00u);
         s.alphaBlend({100, 60, 150, 110}, translucent, {0, 0, 4, 4}, 200);
     }},
    {"a path filled and stroked",
     [](gdi::Surface& s) {
         s.setPen({gdi::psSolid, gdi::pmCopy, 2, gdi::rgb(0, 0, 150)});
         s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(150, 200, 255)));
         // Until endPath the calls only collect outlines and paint nothing. closeFigure adds the
         // third side, from (80, 110) back to (10, 10).
         s.beginPath();
         s.moveTo({10, 10});
         s.lineTo({150, 20});
         s.lineTo({80, 110});
         s.closeFigure();
         s.endPath();
         s.strokeAndFillPath();
         s.beginPath();
         s.ellipse({20, 60, 60, 100});
         s.endPath();
         s.fillPath();
     }},
};

TEST(EmfRecorder, ScenesWithoutTextPlayBackPixelForPixel) {
    ensureGuiApplication();
    for (const SceneCase& c : exactScenes) {
        SCOPED_TRACE(c.name);
        const auto direct = drawnDirectly(c.scene, 96);
        const auto replay = played(recorded(c.scene, 96), 96);
        EXPECT_EQ(differingPixels(direct->image(), replay->image()), 0);
        // Without this check a scene that draws nothing on either side would pass as identical.
        EXPECT_GT(differingPixels(direct->image(), gdi::RasterSurface(kWidth, kHeight).image()),
                  500)
            << "the scene draws";
    }
}

// Text is drawn by the player with the advances the recorder measured, which may put a glyph
// a pixel away from where the font's own layout puts it.
const SceneCase textScenes[] = {
    {"aligned texts",
     [](gdi::Surface& s) {
         s.selectFont(arial(s, -14));
         s.setBkMode(gdi::BkMode::Transparent);
         s.setTextColor(gdi::rgb(0, 0, 128));
         s.textOut({5, 5}, "Left, top");
         // The point now names the middle of the text on its baseline; further down it names the
         // bottom right corner. The recorder has to carry the alignment over, or the text would
         // start at the point instead.
         s.setTextAlign({gdi::HorizontalAlign::Center, gdi::VerticalAlign::Baseline});
         s.textOut({80, 50}, "Centred on a baseline");
         s.setTextAlign({gdi::HorizontalAlign::Right, gdi::VerticalAlign::Bottom});
         s.selectFont(arial(s, -18, 0, 700));
         s.textOut({155, 115}, "Right, bold");
     }},
    {"opaque, clipped, spaced and rotated texts",
     [](gdi::Surface& s) {
         s.selectFont(arial(s, -13));
         s.setBkColor(gdi::rgb(255, 255, 0));
         s.textOut({5, 5}, "Opaque cell");
         s.setBkMode(gdi::BkMode::Transparent);
         gdi::TextOutOptions clipped;
         clipped.clipped = true;
         // The text starts at y = 28 and the box at 30, so the tops of the letters may be cut as
         // well as whatever runs past x = 60.
         clipped.rect = {5, 30, 60, 40};
         s.extTextOut({5, 28}, "Clipped to a box", clipped);
         // One advance for each of the five characters of the string.
         const int spacing[] = {14, 14, 14, 14, 14};
         gdi::TextOutOptions spaced;
         spaced.advances = spacing;
         s.extTextOut({5, 55}, "Wide!", spaced);
         s.selectFont(arial(s, -13, 450));
         s.textOut({90, 110}, "Rotated");
         s.selectFont(nullptr);
         s.textOut({100, 5}, "Default");
     }},
};

TEST(EmfRecorder, TextPlaysBackWhereItWasDrawn) {
    ensureGuiApplication();
    for (const SceneCase& c : textScenes) {
        // The sizes in the scenes are pixels, so the picture should stay the same at 300 dpi and
        // only the resolution written to the file changes.
        for (const int dpi : {96, 300}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " dpi");
            const QImage direct = drawnDirectly(c.scene, dpi)->image();
            const QImage replay = played(recorded(c.scene, dpi), dpi)->image();
            const int ink = darkPixels(direct);
            // Stops here if hardly anything was drawn, since the tolerance below is a tenth of
            // this count and would mean little.
            ASSERT_GT(ink, 100);
            EXPECT_NEAR(darkPixels(replay), ink, ink / 10);
            // The count of dark pixels does not notice text that has moved, so the positions are
            // compared as well.
            EXPECT_LT(unmatchedShare(replay, direct, 64), 0.01);
        }
    }
}

// --- The file image ----------------------------------------------------------------------------

struct Walk {
    std::uint32_t records = 0;
    std::uint32_t bytes = 0;
    std::uint32_t lastType = 0;
    std::uint32_t highestHandle = 0;
    // Object and restore faults are collected and the walk goes on; only a bad record size ends
    // it, because the next record could not be found.
    std::vector<std::string> faults;
};

/// Walks the records as a strict reader would: sizes, the end record, and that no object is
/// used before it is made or deleted while the context (or a saved level) still has it.
Walk walk(const Bytes& emf) {
    const ByteView file(emf);
    Walk w;
    // Handles that are made and not yet deleted. A deleted one leaves the set, so its slot may be
    // used again.
    std::set<std::uint32_t> live;
    struct Selected {
        std::map<int, std::uint32_t> byKind; // 0 pen, 1 brush, 2 font
    };
    // The last entry is what the context has selected now, the ones before it are the saved
    // levels. There is always at least one.
    std::vector<Selected> levels(1);
    std::map<std::uint32_t, int> kindOf;
    std::size_t at = 0;
    while (at + 8 <= file.size()) {
        const std::uint32_t type = file.u32(at);
        const std::uint32_t size = file.u32(at + 4);
        // A record holds at least its type and size, 8 bytes, and is a multiple of four long.
        // Refusing smaller sizes also guarantees progress: a size of 0 would keep the loop in
        // place forever.
        if (size < 8 || size % 4 != 0 || !file.contains(at, size)) {
            w.faults.push_back("bad record size at " + std::to_string(at));
            break;
        }
        // Read for each record, but it is a handle only in those that make, select or delete an
        // object.
        const std::uint32_t handle = file.u32(at + 8);
        auto make = [&](int kind) {
            // Slot 0 stands for the metafile itself and can never hold an object.
            if (handle == 0 || live.contains(handle)) {
                w.faults.push_back("object made in a used slot " + std::to_string(handle));
            }
            live.insert(handle);
            kindOf[handle] = kind;
            w.highestHandle = std::max(w.highestHandle, handle);
        };
        switch (type) {
        case 38:
        case 95:
            make(0);
            break;
        case 39:
        case 94:
            make(1);
            break;
        case 82:
            make(2);
            break;
        case 37:
            // The top bit marks a stock object, which exists without being made. It is noted as 0,
            // a value no made object has, so it simply displaces the previous object of its kind:
            // 0x80000007 gives 7, a pen.
            if ((handle & 0x80000000u) != 0) {
                const std::uint32_t stock = handle & 0x7FFFFFFFu;
                levels.back().byKind[stock <= 5 || stock == 18   ? 1
                                     : stock <= 8 || stock == 19 ? 0
                                                                 : 2] = 0;
            } else {
                if (!live.contains(handle)) {
                    w.faults.push_back("selects a missing object " + std::to_string(handle));
                } else {
                    levels.back().byKind[kindOf[handle]] = handle;
                }
            }
            break;
        case 40:
            // The saved levels count too, since a later restore would select the deleted object
            // again.
            for (const Selected& l : levels) {
                for (const auto& [kind, h] : l.byKind) {
                    if (h == handle) {
                        w.faults.push_back("deletes a selected object " + std::to_string(handle));
                    }
                }
            }
            live.erase(handle);
            break;
        case 33:
            // The copy becomes the current selection, and the entry beneath it keeps the state to
            // return to.
            levels.push_back(levels.back());
            break;
        case 34: {
            const std::int32_t relative = file.i32(at + 8);
            // The level is relative and negative, with -1 for the latest save. With three entries,
            // -2 leaves one, while -3 would remove the context itself and is a fault.
            if (relative >= 0 || std::size_t(-relative) >= levels.size()) {
                w.faults.push_back("bad restore level");
            } else {
                levels.resize(levels.size() - std::size_t(-relative));
            }
            break;
        }
        default:
            break;
        }
        ++w.records;
        w.bytes += size;
        w.lastType = type;
        at += size;
    }
    return w;
}

TEST(EmfRecorder, FileImageIsAWellFormedEnhancedMetafile) {
    ensureGuiApplication();
    std::vector<SceneCase> all(std::begin(exactScenes), std::end(exactScenes));
    all.insert(all.end(), std::begin(textScenes), std::end(textScenes));
    for (const SceneCase& c : all) {
        for (const int dpi : {96, 600}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " dpi");
            const Bytes emf = recorded(c.scene, dpi);
            const ByteView file(emf);
            const Walk w = walk(emf);
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(w.faults.empty()) << w.faults.front();
            EXPECT_EQ(file.u32(0), 1U) << "header first";
            EXPECT_EQ(file.u32(40), 0x464D4520U) << "signature";
            EXPECT_EQ(file.u32(48), emf.size()) << "file size";
            // The walk reached the end of the file exactly, with no stray bytes after the last
            // record.
            EXPECT_EQ(w.bytes, emf.size());
            EXPECT_EQ(file.u32(52), w.records) << "record count";
            EXPECT_EQ(w.lastType, 14U) << "end record last";
            // The count includes the reserved slot 0, so it must exceed the highest handle:
            // handles 1 to 3 need a count of 4.
            EXPECT_GT(file.u16(56), w.highestHandle) << "handle count";
            // Frame: the picture's size in hundredths of a millimetre.
            EXPECT_EQ(file.i32(24), 0);
            // At 96 dpi the width gives 4445; at 600 dpi it is 711.2, which is rounded to 711.
            EXPECT_EQ(file.i32(32), std::lround(kWidth * 2540.0 / dpi));
            EXPECT_EQ(file.i32(36), std::lround(kHeight * 2540.0 / dpi));
            // Reference device: pixels per millimetre exactly the resolution, micrometres
            // matching the millimetres.
            EXPECT_EQ(std::int64_t{file.i32(72)} * 254, std::int64_t{file.i32(80)} * dpi * 10);
            EXPECT_EQ(std::int64_t{file.i32(76)} * 254, std::int64_t{file.i32(84)} * dpi * 10);
            EXPECT_EQ(file.i32(100), file.i32(80) * 1000);
            EXPECT_EQ(file.u32(4), 108U);
            const auto header = platform::readEmfHeader(file);
            ASSERT_TRUE(header);
            // The natural size is in pixels at 96 dpi, so a recording at 600 dpi shrinks: 168 by
            // 120 becomes 27 by 19.
            EXPECT_EQ(header->naturalSize(), (gdi::Size{int(std::lround(kWidth * 96.0 / dpi)),
                                                        int(std::lround(kHeight * 96.0 / dpi))}));
        }
    }
}

TEST(EmfRecorder, ThroughAWrapperItWritesTheSameFile) {
    ensureGuiApplication();
    std::vector<SceneCase> all(std::begin(exactScenes), std::end(exactScenes));
    all.insert(all.end(), std::begin(textScenes), std::end(textScenes));
    for (const SceneCase& c : all) {
        SCOPED_TRACE(c.name);
        // No resolution is given here, yet the result is compared with a recording at 96 dpi, so
        // this also pins the recorder's default.
        EmfRecorder recorder({kWidth, kHeight});
        gdi::ForwardingSurface wrapper(recorder);
        c.scene(wrapper);
        EXPECT_EQ(recorder.metafile(), recorded(c.scene, 96));
    }
    // The recorder keeps colours to their RGB part, set through the wrapper too.
    EmfRecorder recorder({kWidth, kHeight});
    gdi::ForwardingSurface wrapper(recorder);
    wrapper.setTextColor(0x01ABCDEF);
    EXPECT_EQ(wrapper.textColor(), 0xABCDEFu);
}

TEST(EmfRecorder, BoundsCoverThePictureAndWhatWasDrawnBeyondIt) {
    ensureGuiApplication();
    auto boundsOf = [](const Bytes& emf) {
        const ByteView file(emf);
        return gdi::Rect{file.i32(8), file.i32(12), file.i32(16), file.i32(20)};
    };
    EmfRecorder recorder({kWidth, kHeight});
    const Bytes empty = recorder.metafile();
    // Just the 108 bytes of header and 20 of end record: a recorder that was not drawn on adds
    // nothing of its own.
    EXPECT_EQ(empty.size(), 108U + 20U);
    // Bounds include their last pixel, hence the minus one.
    EXPECT_EQ(boundsOf(empty), (gdi::Rect{0, 0, kWidth - 1, kHeight - 1}));

    recorder.setPen({gdi::psSolid, gdi::pmCopy, 1, gdi::clBlack});
    recorder.rectangle({20, 20, 60, 60});
    // Asking for the file does not end the recording: drawing goes on afterwards, and the next
    // call includes it.
    EXPECT_EQ(boundsOf(recorder.metafile()), (gdi::Rect{0, 0, kWidth - 1, kHeight - 1}));

    recorder.setWorldTransform({2, 0, 0, 2, 0, 0});
    recorder.rectangle({-30, 50, 0, 80}); // 60 .. 0 to the left, 100 .. 160 down
    const gdi::Rect beyond = boundsOf(recorder.metafile());
    // The outline is one unit wide and doubled by the transform, which accounts for up to two
    // pixels beyond -60.
    EXPECT_TRUE(beyond.left <= -60 && beyond.left >= -62) << beyond.left;
    EXPECT_TRUE(beyond.bottom >= 159 && beyond.bottom <= 162) << beyond.bottom;
    // The bounds grow only on the sides that were overdrawn; the others stay at the picture's
    // edge.
    EXPECT_EQ(beyond.top, 0);
    EXPECT_EQ(beyond.right, kWidth - 1);
}

TEST(EmfRecorder, ReplacedObjectsAreDeletedAndTheirSlotsReused) {
    ensureGuiApplication();
    EmfRecorder recorder({kWidth, kHeight});
    for (int i = 0; i < 50; ++i) {
        // The colour changes in each round, so each pen and brush differs from the last and cannot
        // simply be kept.
        recorder.setPen({gdi::psSolid, gdi::pmCopy, 1, gdi::rgb(std::uint8_t(i), 0, 0)});
        recorder.setBrush(brushOf(gdi::bsSolid, gdi::rgb(0, std::uint8_t(i), 0)));
        recorder.rectangle({i, 10, i + 20, 30});
    }
    const Bytes emf = recorder.metafile();
    // A hundred objects are made, but only one pen and one brush are in use at a time. Five leaves
    // room for slot 0 and four objects; without reuse the count would pass a hundred.
    EXPECT_LE(ByteView(emf).u16(56), 5);
    // Few slots are not enough: the walk also shows that nothing was deleted while still selected.
    EXPECT_TRUE(walk(emf).faults.empty());
}

TEST(EmfRecorder, InkscapeRendersTheRecordingLikeOurPlayer) {
    const std::filesystem::path inkscape = "/usr/bin/inkscape";
    if (!std::filesystem::exists(inkscape)) {
        GTEST_SKIP() << "inkscape is not installed";
    }
    ensureGuiApplication();
    // Hatches are left out: Inkscape draws them with its own spacing.
    const Scene scene = [](gdi::Surface& s) {
        s.setPen({gdi::psSolid, gdi::pmCopy, 2, gdi::rgb(0, 0, 160)});
        s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(255, 200, 0)));
        s.rectangle({5, 5, 50, 40});
        s.ellipse({55, 5, 105, 40});
        s.setBrush(brushOf(gdi::bsClear, 0));
        s.setPen({gdi::psSolid, gdi::pmCopy, 4, gdi::clBlack});
        s.roundRect({110, 5, 160, 40}, 16, 12);
        const gdi::Point wedge[] = {{10, 90}, {60, 50}, {60, 90}};
        s.setPen({gdi::psClear, gdi::pmCopy, 1, gdi::clBlack});
        s.setBrush(brushOf(gdi::bsSolid, gdi::rgb(200, 0, 0)));
        s.polygon(wedge);
        s.setTextAlign({gdi::HorizontalAlign::Left, gdi::VerticalAlign::Baseline});
        s.setBkMode(gdi::BkMode::Transparent);
        s.selectFont(arial(s, -20, 0, 700));
        s.textOut({70, 80}, "SAMPLE");
        s.selectFont(arial(s, -12));
        s.setTextColor(gdi::rgb(0, 0, 128));
        s.textOut({70, 110}, "Form VLM-100");
    };
    const Bytes emf = recorded(scene, 96);
    // Holds both the input and the exported picture, so it has to live until the picture has been
    // loaded.
    testing_support::TempDir dir;
    const auto input = dir.write("scene.emf", emf);
    const auto output = dir / "scene.png";
    // Only the width is given, so the height follows from the frame in the file and a wrong frame
    // shows in the size check below. The white background fills what the scene leaves unpainted,
    // which would otherwise be transparent.
    const auto result = testing_support::runProgram(
        inkscape.string(),
        {input.string(), "--export-type=png", "--export-filename=" + output.string(),
         "--export-background=white", "--export-background-opacity=1",
         "--export-width=" + std::to_string(kWidth)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage theirs =
        QImage(QString::fromStdString(output.string())).convertToFormat(QImage::Format_RGB32);
    // A picture that could not be loaded has size 0 by 0 and stops the test here, before pixels
    // are compared.
    ASSERT_EQ(theirs.size(), QSize(kWidth, kHeight));
    const QImage ours = played(emf, 96)->image();
    // Inkscape smooths every edge and sets text with its own rasterizer and baseline (small
    // text lands a few pixels lower): about 1.3 % of the pixels differ. A shape missing or in
    // the wrong place, a wrong colour or a wrong mapping costs far more.
    EXPECT_LT(unmatchedShare(ours, theirs, 64), 0.02);
    // Allows a fifth either way: with 1000 dark pixels in ours, 800 to 1200 pass.
    EXPECT_NEAR(darkPixels(theirs), darkPixels(ours), darkPixels(ours) / 5);
}

} // namespace
