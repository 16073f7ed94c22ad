/*
 * Checks how a stored snapshot becomes a print job, using a fake printer that logs job and sheet
 * events as text. The fixture's snapshot has three pages and asks in its header for two collated
 * copies, so the logged BeginDoc line tells whether the header, the caller or the kept dialog
 * settings decided.
 */
#include "preview/ReportPrinter.h"

#include "platform/core/MessageBox.h"
#include "platform/core/Stream.h"
#include "snapshot/RPFiler.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/preview/PrintJobFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace preview;
using preview_tests::FakePrinter;
using testing::ElementsAre;

std::vector<std::uint8_t> threePages(const snapshot::TSnapshotPrinterSettings& settings) {
    platform::TMemoryStream stream;
    snapshot::TReportFiler writer;
    writer.SetStream(&stream);
    writer.SetTitle("Claim 4711");
    // The settings must be handed over before BeginDoc for the snapshot to carry them.
    writer.SetPrinterSettings(settings);
    writer.BeginDoc();
    writer.Rectangle(1, 1, 2, 2);
    writer.NewPage();
    writer.Rectangle(1, 1, 2, 2);
    writer.NewPage();
    writer.Rectangle(1, 1, 2, 2);
    writer.EndDoc();
    return stream.bytes();
}

class ReportPrinter : public tray_tests::QtTest {
protected:
    ReportPrinter() {
        snapshot::TSnapshotPrinterSettings settings;
        settings.copies = 2;
        settings.collate = true;
        stream = platform::TMemoryStream(threePages(settings));
        printer.SetStreamMode(snapshot::smUser);
        printer.AttachStream(&stream);
    }

    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scoped{boxes};
    platform::TMemoryStream stream;
    FakePrinter shared;
    // Uses the address of the fake printer, so it must be declared after it.
    TReportPrinter printer{&shared};
};

TEST_F(ReportPrinter, PrintsTheSelectedPagesOfASnapshotAsOneJobNamedByItsTitle) {
    printer.SetPageSelection("2-3,R");
    // With the dialog settings kept, the header's two collated copies are not applied: the job
    // reports copies=1 and collate=0. Range 2-3 gives the two sheets, and the R entry ends in
    // NoSheet.
    printer.SetKeepDialogSettings(true);
    printer.PrintAll();
    EXPECT_THAT(shared.device.events, ElementsAre("BeginDoc(Claim 4711,copies=1,collate=0)",
                                                  "Sheet", "Sheet", "NoSheet", "EndDoc"));
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.PagePosition().pageNumber, 1);
}

TEST_F(ReportPrinter, HeaderSettingsApplyUntilTheDialogsAreKept) {
    // Three zeros leave the choices open, so the header's copies and collation go into the job.
    printer.PrintPages(0, 0, 0);
    EXPECT_EQ(shared.device.events.front(), "BeginDoc(Claim 4711,copies=2,collate=1)");
    // Copies given to the job win over the header's.
    shared.device.events.clear();
    // Page 1 to page 1 gives one sheet. The copy count of 1 replaces the header's 2, while
    // collation still comes from the header.
    printer.PrintPages(1, 1, 1);
    EXPECT_THAT(shared.device.events,
                ElementsAre("BeginDoc(Claim 4711,copies=1,collate=1)", "Sheet", "EndDoc"));
}

TEST_F(ReportPrinter, WithoutASharedPrinterNothingIsPrinted) {
    TReportPrinter alone;
    alone.SetStreamMode(snapshot::smUser);
    alone.AttachStream(&stream);
    // Ends with a message, not an exception, when no printer was passed to the constructor.
    alone.PrintAll();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "No printers are defined, aborting print job.");
}

} // namespace
