/*
 * Checks the recorder itself, since tests built on it rely on its exact text and its default
 * measurements. The first test compares a whole sequence of lines, and the second reads state back
 * through the queries.
 */
#include "tests/platform/gdi/RecordingSurface.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::gdi;
using testing_support::RecordingSurface;

TEST(RecordingSurface, RecordsCallsWithTheirExactArguments) {
    RecordingSurface s;
    s.setPen({psDot, pmXor, 3, rgb(255, 0, 0)});
    s.moveTo({1, 2});
    s.lineTo({30, 40});
    s.rectangle({5, 6, 7, 8});
    const std::vector<Point> pts{{1, 1}, {2, 2}};
    s.polyline(pts);
    LogFont lf;
    lf.faceName = "Arial";
    lf.height = -13;
    lf.weight = 700;
    // createFont has to run first to supply the argument, hence the order of the two lines
    // expected below.
    s.selectFont(s.createFont(lf));
    s.extTextOut({10, 20}, "Total");
    EXPECT_EQ(s.take(), (std::vector<std::string>{
                            "setPen(psDot,pmXor,3,0x0000FF)",
                            "moveTo(1,2)",
                            "lineTo(30,40)",
                            "rectangle(5,6,7,8)",
                            "polyline([1,1 2,2])",
                            "createFont(\"Arial\",-13,0,esc=0,w=700,cs=1,pitch=0)",
                            "selectFont(\"Arial\",-13,0,esc=0,w=700,cs=1,pitch=0)",
                            "extTextOut(10,20,\"Total\")",
                        }));
    EXPECT_TRUE(s.calls().empty());
}

TEST(RecordingSurface, AnswersQueriesFromTheRecordedState) {
    RecordingSurface s;
    s.setBkColor(0x123456);
    s.lineTo({4, 5});
    EXPECT_EQ(s.bkColor(), 0x123456u);
    EXPECT_EQ(s.currentPosition(), (Point{4, 5}));

    s.save();
    s.setClipRect({1, 2, 3, 4});
    EXPECT_EQ(s.clipBox(), (Rect{1, 2, 3, 4}));
    s.restore();
    // The clip was unset at save, so restore must bring back "no clip", not a rectangle of the
    // surface's size.
    EXPECT_FALSE(s.clipRects().has_value());

    LogFont lf;
    lf.height = -20;
    s.selectFont(s.createFont(lf));
    // Height 20 gives an ascent of 20 * 4 / 5 = 16 and an average width of 10, so three characters
    // measure 30.
    EXPECT_EQ(s.textMetrics().ascent, 16);
    EXPECT_EQ(s.textExtent("abc").cx, 30);
    s.widthOf = [](const LogFont&, std::string_view text) {
        return int(text.size()) * 7;
    };
    EXPECT_EQ(s.textExtent("abc").cx, 21);
    EXPECT_EQ(s.callsStartingWith("createFont").size(), 1u);
}

} // namespace
