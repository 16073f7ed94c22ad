/*
 * Runs PrintPages and PrintAll against a fake printer and a fake component of five pages, then
 * compares the logs both leave behind. The component logs the pages it plays, a page visited
 * without output standing in parentheses, while the device logs BeginDoc, one entry for each
 * visited page, and EndDoc or AbortDoc. The cases cover choosing pages, copies, refusals before a
 * job starts, failures in the middle, and progress with cancelling. The selection rule is also
 * checked directly through IsPageSelected.
 */
#include "preview/PrintJob.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageBox.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/preview/PrintJobFakes.h"
#include "tests/support/FailureText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace preview;
using preview_tests::FakeComponent;
using preview_tests::FakePrinter;
using testing::ElementsAre;
using testing::ElementsAreArray;

/// The job shows the busy cursor, which needs the application.
class PrintJob : public tray_tests::QtTest {
protected:
    // The recorder has to stand before the scoped service that is given it, so that it is built
    // first and destroyed last; printer and component are ordered the same way.
    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scoped{boxes};
    FakePrinter printer;
    FakeComponent component{printer, 5};
};

/// However a run ended, whole or not: the device and the job are idle and the run was released
/// once.
void expectRunEnded(const FakeComponent& job, FakePrinter& printer) {
    EXPECT_FALSE(printer.device.Printing());
    EXPECT_FALSE(job.running);
    EXPECT_EQ(job.releases, 1);
}

// Each case gives the pages to visit in order. The job's Range only decides whether a visited page
// is output, while the first and last of the call decide which pages are visited at all.
TEST_F(PrintJob, PagesVisitedAndOutputByTheRange) {
    struct Case {
        const char* name;
        TPrintRange range;
        // As arguments of PrintPages, 0 leaves the bound open: 0 and 0 visit all five pages, 2 and
        // 4 visit only pages 2, 3 and 4.
        int first;
        int last;
        std::vector<std::string> played;
    };
    // Selection "-2,5" outputs 1, 2 and 5 and still visits 3 and 4. An R item, in either case,
    // turns the visiting order round, so "2-3,r" runs from 5 down to 1 and outputs 3, then 2. A
    // range from 3 to 2 matches no page, yet the job still runs over all five.
    const Case cases[] = {
        {"all", {}, 0, 0, {"1", "2", "3", "4", "5"}},
        {"pages 2 to 3", {2, 3, ""}, 0, 0, {"(1)", "2", "3", "(4)", "(5)"}},
        {"ODD", {1, 9999, "ODD"}, 0, 0, {"1", "(2)", "3", "(4)", "5"}},
        {"1-5,R", {1, 9999, "1-5,R"}, 0, 0, {"5", "4", "3", "2", "1"}},
        {"r in any case", {1, 9999, "2-3,r"}, 0, 0, {"(5)", "(4)", "3", "2", "(1)"}},
        {"from 3 to 2", {3, 2, ""}, 0, 0, {"(1)", "(2)", "(3)", "(4)", "(5)"}},
        {"1-", {1, 9999, "1-"}, 0, 0, {"1", "2", "3", "4", "5"}},
        {"-2,5", {1, 9999, "-2,5"}, 0, 0, {"1", "2", "(3)", "(4)", "5"}},
        {"first and last of the call", {}, 2, 4, {"2", "3", "4"}},
        {"last not below the count", {}, 4, 5, {"4", "5"}},
        {"last above the count", {}, 0, 17, {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        // Fresh fakes for each case, because the logs and the release count are compared whole and
        // would otherwise carry over.
        FakePrinter p;
        FakeComponent job(p, 5);
        job.Range = c.range;
        PrintPages(job, p, c.first, c.last, 0);
        EXPECT_THAT(job.played, ElementsAreArray(c.played)) << c.name;
        // The device log follows from the played list: "(1)", "2" becomes NoSheet, Sheet. A
        // skipped page therefore still has its entry at the device.
        std::vector<std::string> sheets;
        for (const std::string& page : c.played) {
            sheets.push_back(page.front() == '(' ? "NoSheet" : "Sheet");
        }
        std::vector<std::string> events{"BeginDoc(Claim 4711,copies=1,collate=0)"};
        events.insert(events.end(), sheets.begin(), sheets.end());
        events.push_back("EndDoc");
        EXPECT_THAT(p.device.events, ElementsAreArray(events)) << c.name;
        EXPECT_FALSE(job.running) << c.name;
        EXPECT_EQ(job.releases, 1) << c.name;
    }
}

// The pages are played once and five sheets go out, not fifteen: the count of 3 and the collation
// are only handed to the device when the document begins.
TEST_F(PrintJob, CopiesAndCollationAreDeviceSettingsOfOneJob) {
    printer.device.SetCollate(true);
    PrintPages(component, printer, 0, 0, 3);
    EXPECT_EQ(component.Copies(), 3);
    EXPECT_THAT(printer.device.events,
                ElementsAre("BeginDoc(Claim 4711,copies=3,collate=1)", "Sheet", "Sheet", "Sheet",
                            "Sheet", "Sheet", "EndDoc"));
    EXPECT_THAT(component.played, ElementsAre("1", "2", "3", "4", "5"));
}

// A count of zero or below means no change, so the 2 set beforehand survives both a plain PrintAll
// and a call with -4, in the component as well as on the device.
TEST_F(PrintJob, CopiesZeroOrLessKeepTheCount) {
    component.SetCopies(2);
    PrintAll(component, printer);
    EXPECT_EQ(component.Copies(), 2);
    PrintPages(component, printer, 0, 0, -4);
    EXPECT_EQ(component.Copies(), 2);
    EXPECT_EQ(printer.device.GetCopies(), 2);
}

// The lack of a printer is reported by a box and not by an exception, and before the header is
// read, so nothing is left to undo.
TEST_F(PrintJob, NoPrinterShowsTheBoxAndPrintsNothing) {
    printer.noPrinters = true;
    PrintAll(component, printer);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No printers are defined, aborting print job.");
    EXPECT_EQ(boxes.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes.shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(component.headerReads, 0);
    EXPECT_TRUE(printer.device.events.empty());
}

// Setting the flag by hand plays the part of a job still under way.
TEST_F(PrintJob, ASecondJobOfTheComponentIsRefused) {
    component.running = true;
    try {
        PrintAll(component, printer);
        // Without this a call that returned quietly would pass, since the checks on the message
        // stand only in the handler.
        FAIL() << "no failure";
    } catch (const platform::EReportError& e) {
        EXPECT_STREQ(e.what(), "Invalid method call.  Vellumcrafter already printing.");
    }
    EXPECT_TRUE(printer.device.events.empty());
    // The refused call must leave the flag set, because it belongs to the job already running.
    EXPECT_TRUE(component.running);
}

// Input that does not open ends the call quietly: no document, no box and no exception.
TEST_F(PrintJob, InputThatCannotBeOpenedStartsNoJob) {
    component.opens = false;
    PrintAll(component, printer);
    EXPECT_EQ(component.headerReads, 0);
    EXPECT_TRUE(printer.device.events.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

// A failure in the middle of a job ends in AbortDoc and never in EndDoc, so the pages already
// finished are dropped too. The failing page itself still appears in both logs, because it had
// been started.
TEST_F(PrintJob, AFailureDropsTheJobWholeAndReachesTheCaller) {
    struct Case {
        const char* name;
        std::string selection;
        /// The page whose records cannot be played; 0: none.
        int failingPage;
        std::string message;
        std::vector<std::string> played;
        std::vector<std::string> device;
    };
    const std::string begin = "BeginDoc(Claim 4711,copies=1,collate=0)";
    const Case cases[] = {
        // Page 1 is whole and page 2 half drawn when the failure strikes: neither goes out.
        {"a page that cannot be played",
         "",
         2,
         "Stream read error",
         {"1", "2"},
         {begin, "Sheet", "Sheet", "AbortDoc"}},
        {"the first page", "", 1, "Stream read error", {"1"}, {begin, "Sheet", "AbortDoc"}},
        // The item is reached at page 2, once page 1 is out of the engine.
        {"a bad item of the selection",
         "1,X",
         0,
         "'X' is not a valid integer value",
         {"1"},
         {begin, "Sheet", "AbortDoc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrinter p;
        FakeComponent job(p, 5);
        job.Range.PageSelection = c.selection;
        // The hook runs while a page is being played; a failingPage of 0 matches no page number,
        // so that case fails only through its selection.
        job.onPlay = [&c](int n) {
            if (n == c.failingPage) {
                throw platform::EReadError("Stream read error");
            }
        };
        EXPECT_EQ(testing_support::failureOf([&] { PrintAll(job, p); }), c.message);
        EXPECT_THAT(job.played, ElementsAreArray(c.played));
        EXPECT_THAT(p.device.events, ElementsAreArray(c.device));
        expectRunEnded(job, p);
    }
    // The caller shows the failure; the job itself shows nothing.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PrintJob, AJobThatCannotBeHandedOnStillEndsItsRun) {
    // Every page is drawn; only handing the document on fails (its file cannot be written).
    printer.device.onEndDoc = [] {
        throw platform::EFOpenError("Cannot create file \"job\".");
    };
    EXPECT_EQ(testing_support::failureOf([&] { PrintAll(component, printer); }),
              "Cannot create file \"job\".");
    // A failing EndDoc must not leave the device printing or the run unreleased, or the next job
    // would be refused.
    expectRunEnded(component, printer);
}

// The flag is raised while page 2 is playing. That page still counts as output, and the loop goes
// on to visit 3, 4 and 5 without output instead of breaking off.
TEST_F(PrintJob, AbortedRunSkipsTheRemainingPages) {
    component.onPlay = [this](int n) {
        if (n == 2) {
            component.aborted = true;
        }
    };
    PrintAll(component, printer);
    EXPECT_THAT(component.played, ElementsAre("1", "2", "(3)", "(4)", "(5)"));
}

// Progress numbers the output pages, not the document's pages: with EVEN, pages 2 and 4 are
// reported as "page 1" and "page 2" of 2. When the selection holds a bad item, the total is the
// number of visited pages, 5.
TEST_F(PrintJob, ProgressCountsTheOutputPagesAndCancelDropsTheDocument) {
    struct Case {
        const char* name;
        TPrintRange range;
        // The output page at whose announcement the fake cancels; 0 lets the run go through. With
        // 3, "page 3" is announced and its sheet begun, but the page is not played and the
        // document is aborted.
        int cancelAt;
        std::vector<std::string> progress;
        std::vector<std::string> played;
        std::vector<std::string> device;
    };
    const std::string begin = "BeginDoc(Claim 4711,copies=1,collate=0)";
    const Case cases[] = {
        {"all",
         {},
         0,
         {"begun 5", "page 1", "page 2", "page 3", "page 4", "page 5", "ended"},
         {"1", "2", "3", "4", "5"},
         {begin, "Sheet", "Sheet", "Sheet", "Sheet", "Sheet", "EndDoc"}},
        {"the output pages of a selection",
         {1, 9999, "EVEN"},
         0,
         {"begun 2", "page 1", "page 2", "ended"},
         {"(1)", "2", "(3)", "4", "(5)"},
         {begin, "NoSheet", "Sheet", "NoSheet", "Sheet", "NoSheet", "EndDoc"}},
        {"cancelled before the third page",
         {},
         3,
         {"begun 5", "page 1", "page 2", "page 3", "ended"},
         {"1", "2"},
         {begin, "Sheet", "Sheet", "Sheet", "AbortDoc"}},
        {"a bad item: the pages visited",
         {1, 9999, "1,X"},
         0,
         {"begun 5", "page 1", "ended"},
         {"1"},
         {begin, "Sheet", "AbortDoc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrinter p;
        FakeComponent job(p, 5);
        preview_tests::RecordingProgress progress;
        progress.cancelAt = c.cancelAt;
        job.Range = c.range;
        job.Progress = &progress;
        try {
            PrintAll(job, p);
        } catch (const std::exception&) {
            // The bad item's failure reaches the caller, as without a progress.
        }
        EXPECT_THAT(progress.events, ElementsAreArray(c.progress));
        EXPECT_THAT(job.played, ElementsAreArray(c.played));
        EXPECT_THAT(p.device.events, ElementsAreArray(c.device));
        expectRunEnded(job, p);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// No job is run here, so the plain TEST does without the application.
TEST(PageSelectionOfComponent, RangeOrSelectionText) {
    FakePrinter printer;
    FakeComponent component(printer);
    component.Range = {2, 3, ""};
    EXPECT_FALSE(IsPageSelected(component, 1));
    EXPECT_TRUE(IsPageSelected(component, 3));
    component.Range.PageSelection = "EVEN";
    // A selection text replaces the range altogether: 10000 passes as even although the range
    // still says 2 to 3, and 3 fails although it lies inside.
    EXPECT_TRUE(IsPageSelected(component, 10000));
    EXPECT_FALSE(IsPageSelected(component, 3));
    component.Range = {};
    // A default range is not unbounded; page 10000 already lies beyond its end.
    EXPECT_FALSE(IsPageSelected(component, 10000));
}

} // namespace
