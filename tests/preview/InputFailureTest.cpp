// A snapshot that cannot be opened: the engine only throws its message, and the layer that began
// the run shows it once, in the box the user has always seen.
#include "preview/InputFailure.h"

#include "platform/core/MessageBox.h"
#include "preview/RPreview.h"
#include "preview/ReportPrinter.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/preview/PrintJobFakes.h"
#include "tests/support/FailureText.h"
#include "tests/support/TempDir.h"

#include <QScrollArea>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace preview;

class InputFailure : public tray_tests::QtTest {
protected:
    // Must stay declared ahead of the scoped member below, which is given a reference to it:
    // members are built in declaration order and destroyed in reverse, so the recorder outlives
    // the scope that uses it.
    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scoped{boxes};
    testing_support::TempDir dir;
};

TEST_F(InputFailure, TheEngineThrowsAndTheLayerThatBeganTheRunShowsTheBox) {
    preview_tests::FakePrinter shared;
    struct Case {
        const char* entry;
        std::function<void(const std::string& path)> run;
        bool failsOut; // the failure leaves the entry point for its host to show
        bool showsBox; // the entry point shows the input-stream box itself
    };
    // An entry point of the engine itself, called on an engine reading the file in `mode`.
    const auto onEngine = [](snapshot::TStreamMode mode,
                             std::function<void(snapshot::TFilePrinter&)> entry) {
        // The closure keeps its own copy of the mode and the entry because it runs long after
        // onEngine has returned. An engine is built inside the call, so a failure on one path
        // leaves no state behind for the next.
        return [mode, entry = std::move(entry)](const std::string& path) {
            snapshot::TFilePrinter engine;
            engine.SetStreamMode(mode);
            engine.SetFileName(path);
            entry(engine);
        };
    };
    const Case cases[] = {
        {"TFilePrinter::BeginRun", onEngine(snapshot::smFile, &snapshot::TFilePrinter::BeginRun),
         true, false},
        {"TFilePrinter::PageCount",
         onEngine(snapshot::smMemory, &snapshot::TFilePrinter::PageCount), true, false},
        {"BeginRunShowingInputError",
         [&](const std::string& path) {
             snapshot::TSnapshotInput input;
             input.SetStreamMode(snapshot::smFile);
             input.SetFileName(path);
             EXPECT_FALSE(BeginRunShowingInputError(input));
             // A failed start must leave the input stopped as well as report false.
             EXPECT_FALSE(input.Running());
         },
         false, true},
        {"TReportPrinter::PrintPages",
         [&](const std::string& path) {
             TReportPrinter printer(&shared);
             printer.SetStreamMode(snapshot::smTempFile);
             printer.SetFileName(path);
             printer.PrintPages(0, 0, 1);
             EXPECT_FALSE(printer.Printing());
         },
         false, true},
        {"TFilePreview::BeginPreview",
         [&](const std::string& path) {
             QScrollArea box;
             TFilePreview control;
             control.SetScrollBox(&box);
             control.SetStreamMode(snapshot::smFile);
             control.SetFileName(path);
             // The control is local to this lambda, so its state after the failure has to be
             // checked here, before unwinding destroys it. Rethrowing then hands the message on to
             // failureOf, which a case with failsOut set relies on.
             try {
                 control.BeginPreview();
             } catch (...) {
                 EXPECT_FALSE(control.Previewing());
                 throw;
             }
         },
         true, false},
    };
    // Two ways to fail: the first name is not created at all, the second exists but is a
    // directory.
    for (const char* file : {"nothing.VFP", "folder.VFP"}) {
        const std::string path = (dir / file).string();
        // Runs on both passes; creating a directory that is already there is not an error.
        std::filesystem::create_directories(dir / "folder.VFP");
        const std::string message = "Error initializing input stream \"" + path + "\"";
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.entry << " on " << file);
            // The recorder is shared by all cases of the test, so a box left from the previous
            // case would otherwise be counted against this one.
            boxes.shown.clear();
            const std::string failure = testing_support::failureOf([&] { c.run(path); });
            EXPECT_EQ(failure, c.failsOut ? message : "no failure");
            if (c.showsBox) {
                const platform::MessageBoxRequest box{message, platform::applicationTitle(),
                                                      platform::MessageKind::Error,
                                                      platform::MessageButtons::Ok};
                // Comparing the whole list also proves the box came up once: a second identical
                // box would fail here.
                EXPECT_EQ(boxes.shown, std::vector{box});
            } else {
                EXPECT_TRUE(boxes.shown.empty());
            }
        }
    }
}

} // namespace
