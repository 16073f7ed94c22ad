// The printer device against a private CUPS scheduler: queue Alpha (plain), Beta (duplex, two
// trays) and Gamma (plain), plus a scheduler without queues.
#include "devices/RPPrinterDevice.h"

#include "devices/RPDeviceHeaderSettings.h"
#include "platform/core/Errors.h"
#include "platform/gdi/Surface.h"
#include "platform/printing/PrintSetupDialog.h"
#include "snapshot/HeaderPrinterSettings.h"
#include "snapshot/SnapshotInput.h"
#include "tests/devices/PrinterTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using preview::TRPPrinterDevice;
using ::testing::HasSubstr;
using testing_support::CupsServer;
using testing_support::PdfPageCount;
using testing_support::PdfPageSizes;

// Compared whole, so the two spaces between the sentences count.
const std::string alreadyPrinting = "Invalid method call.  Device already printing.";
const std::string notPrinting = "Invalid method call.  Device is not printing.";

// Runs `call` and passes only if it throws an EReportError with exactly this text. An exception of
// another type is not caught here and fails the test through GoogleTest.
void expectFailure(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no failure, expected: " << message;
    } catch (const platform::EReportError& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// The server and its job list outlive each test, so a test tells its own jobs from earlier ones by
// the count taken in SetUp.
class PrinterDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = testing_support::QueueServer();
        // A skip in SetUp also keeps the test body from running, so the tests can use `server_`
        // without a null check.
        REQUIRE_SERVER(server_);
        server_->Use();
        // Jobs of an earlier test must be finished before the count is taken, or one could turn up
        // later as a new job.
        ASSERT_TRUE(server_->WaitForJobs());
        jobsBefore_ = server_->Jobs().size();
    }

    /// A fresh device on queue `name`.
    TRPPrinterDevice& on(const std::string& name) {
        device_.SelectPrinterByName(name, true);
        EXPECT_EQ(device_.DeviceName(), name);
        return device_;
    }

    /// The jobs printed since the test began, once the scheduler has finished them.
    std::vector<testing_support::CupsJob> newJobs() {
        EXPECT_TRUE(server_->WaitForJobs()) << server_->Log();
        std::vector<testing_support::CupsJob> jobs = server_->Jobs();
        // Drops as many jobs from the front as there were in SetUp, which relies on `Jobs()`
        // listing new jobs after old ones.
        jobs.erase(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(jobsBefore_));
        return jobs;
    }

    /// After a job that is to reach no queue: the device is idle and prints again, and the one
    /// page job `title` is all the queues got.
    void expectOnlyTheNextJobQueued(TRPPrinterDevice& device, const std::string& title) {
        EXPECT_FALSE(device.Printing());
        printPages(device, title, 1);
        const auto jobs = newJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].title, title);
    }

    /// A job of `pages` pages, each with its number written on it.
    static void printPages(TRPPrinterDevice& device, const std::string& title, int pages) {
        device.SetTitle(title);
        device.BeginDoc();
        for (int page = 1; page <= pages; ++page) {
            // BeginDoc opens no page, so the first call only starts one; each later call ends the
            // page before it. EndDoc closes the last, which makes exactly `pages` pages.
            device.NextSheet(true);
            device.Canvas()->textOut({600, 600}, "Page " + std::to_string(page));
            device.Canvas()->rectangle({300, 300, 3000, 1500});
        }
        device.EndDoc();
    }

    CupsServer* server_ = nullptr;
    std::size_t jobsBefore_ = 0;
    // Built with the fixture, before SetUp calls `Use()`; tests pick its queue through `on()`
    // before they work with it.
    TRPPrinterDevice device_;
};

TEST_F(PrinterDeviceTest, ListsQueuesAndSelectsTheSchedulersDefaultElseTheLast) {
    {
        TRPPrinterDevice device;
        std::vector<std::string> names;
        for (const preview::TRPDeviceItem& item : device.Printers()) {
            names.push_back(item.DeviceName);
            EXPECT_EQ(item.DriverName, "");
            EXPECT_EQ(item.PortName, "");
        }
        EXPECT_THAT(names, ::testing::ElementsAre("Alpha", "Beta", "Gamma"));
        // No default on the scheduler: the last printer.
        EXPECT_EQ(device.PrinterIndex(), 2);
        EXPECT_EQ(device.DeviceName(), "Gamma");
        EXPECT_FALSE(device.NoPrinters());
    }
    {
        // A default naming a printer that is not installed: the last printer too.
        setenv("PRINTER", "Missing", 1);
        TRPPrinterDevice device;
        EXPECT_EQ(device.DeviceName(), "Gamma");
        // Cleared again because the environment belongs to the whole process: left set, it could
        // still steer the device made below, which is to follow the scheduler's default.
        unsetenv("PRINTER");
    }
    // Nothing here takes this default back, and the server is shared, so the other tests select
    // their queue by name.
    ASSERT_TRUE(server_->SetDefault("Beta")) << server_->Error();
    TRPPrinterDevice device;
    EXPECT_EQ(device.PrinterIndex(), 1);
    EXPECT_EQ(device.DeviceName(), "Beta");
}

// A match by part ignores case and looks in the long name, so `ETA ON` finds Beta. An exact match
// on the bare queue name keeps case: `alpha` fails, yet `beta on ` is found with the exact flag
// set.
TEST_F(PrinterDeviceTest, SelectsByNameExactlyOrByPartOfTheLongName) {
    struct Case {
        std::string text;
        bool exact;
        bool found;
        std::string selected;
    };
    const Case cases[] = {
        {"Alpha", true, true, "Alpha"},   {"alpha", true, false, "Gamma"},
        {"alp", false, true, "Alpha"},    {"ETA ON", false, true, "Beta"},
        {"beta on ", true, true, "Beta"}, {"Delta", false, false, "Gamma"},
    };
    for (const Case& c : cases) {
        TRPPrinterDevice device;
        // Starts from a queue that no row is meant to find, so a failed search shows as Gamma
        // still being selected.
        device.SelectPrinterByName("Gamma", true);
        EXPECT_EQ(device.SelectPrinterByName(c.text, c.exact), c.found) << c.text;
        EXPECT_EQ(device.DeviceName(), c.selected) << c.text;
    }
}

TEST_F(PrinterDeviceTest, SettingsFollowTheFieldsTheDriverKnows) {
    TRPPrinterDevice& alpha = on("Alpha");
    ASSERT_NE(alpha.DevMode(), nullptr);
    EXPECT_FALSE(alpha.DuplexSupported());
    EXPECT_TRUE(alpha.CollateSupported());
    EXPECT_TRUE(alpha.OrientationSupported());
    EXPECT_EQ(alpha.MaxCopies(), 9999);
    alpha.PageHeight(); // applies what is pending
    ASSERT_FALSE(alpha.SettingsChanged());

    // A copy, not the pointer, so that the comparison can show a change. On a queue without duplex
    // the setter must alter nothing and must not mark the settings as changed either.
    const platform::DeviceSettings before = *alpha.DevMode();
    alpha.SetDuplex(1);
    EXPECT_EQ(*alpha.DevMode(), before);
    EXPECT_FALSE(alpha.SettingsChanged());
    EXPECT_EQ(alpha.GetDuplex(), 0);

    struct CopiesCase {
        int copies;
        int expected;
    };
    // Accepted values are above 0 and below MaxCopies, so 9998 is taken but 9999 is not. A refused
    // value is ignored without an error and leaves the last good one: after 3, the values 0, -2
    // and 9999 all read back as 3.
    const CopiesCase copies[] = {{3, 3}, {0, 3}, {-2, 3}, {9999, 3}, {9998, 9998}, {1, 1}};
    for (const CopiesCase& c : copies) {
        alpha.SetCopies(c.copies);
        EXPECT_EQ(alpha.GetCopies(), c.expected) << c.copies;
    }
    EXPECT_TRUE(alpha.SettingsChanged());

    alpha.SetOrientation(1);
    EXPECT_EQ(alpha.GetOrientation(), 1);
    // 2 is no orientation the device takes, so the 1 set before stays.
    alpha.SetOrientation(2);
    EXPECT_EQ(alpha.GetOrientation(), 1);
    alpha.SetCollate(true);
    EXPECT_TRUE(alpha.GetCollate());

    TRPPrinterDevice& beta = on("Beta");
    EXPECT_TRUE(beta.DuplexSupported());
    // Ends with 0, to show that duplex can be switched off again once it was on.
    for (int duplex : {1, 2, 0}) {
        beta.SetDuplex(duplex);
        EXPECT_EQ(beta.GetDuplex(), duplex);
    }
}

TEST_F(PrinterDeviceTest, BinsAndPapersAreChosenByName) {
    TRPPrinterDevice& beta = on("Beta");
    const std::vector<preview::TRPNamedCode> bins = beta.Bins();
    ASSERT_EQ(bins.size(), 2u);
    EXPECT_EQ(bins[0], (preview::TRPNamedCode{"top", 1}));
    EXPECT_EQ(bins[1], (preview::TRPNamedCode{"bottom", 2}));
    EXPECT_TRUE(beta.IsBinAvailable(2));
    EXPECT_FALSE(beta.IsBinAvailable(7));

    struct BinCase {
        std::string name;
        bool exact;
        bool found;
        int source;
    };
    // The rows build on each other. `TOP` fails as an exact name and leaves source 2; `OTTO` is
    // found inside `bottom`; `TOP` by part then moves to source 1, and the unknown `side` leaves
    // it there.
    const BinCase binCases[] = {
        {"bottom", true, true, 2}, {"TOP", true, false, 2},   {"OTTO", false, true, 2},
        {"TOP", false, true, 1},   {"side", false, false, 1},
    };
    for (const BinCase& c : binCases) {
        EXPECT_EQ(beta.SelectBinByName(c.name, c.exact), c.found) << c.name;
        EXPECT_EQ(beta.DevMode()->defaultSource, c.source) << c.name;
    }
    // This moves the one shared `device_` to Alpha, so `beta`, a reference to the same object, no
    // longer stands for Beta from here on.
    EXPECT_FALSE(on("Alpha").IsBinAvailable(1));
    EXPECT_TRUE(device_.Bins().empty());

    TRPPrinterDevice& alpha = device_;
    EXPECT_TRUE(alpha.SelectPaperByName("A5", true));
    EXPECT_EQ(alpha.DevMode()->paperSize, 11);
    // By part and without regard to case, as for bins; the name that is not found afterwards keeps
    // code 5 selected.
    EXPECT_TRUE(alpha.SelectPaperByName("us lEGAL", false));
    EXPECT_EQ(alpha.DevMode()->paperSize, 5);
    EXPECT_FALSE(alpha.SelectPaperByName("Foolscap", false));
    EXPECT_EQ(alpha.DevMode()->paperSize, 5);
}

// The result of SetPaperSize says whether the paper changed, not whether the request was valid: it
// is false for the size already in use as well as for a refused one.
TEST_F(PrinterDeviceTest, PaperSizeChangesOnlyToAvailableAndNewSizes) {
    TRPPrinterDevice& alpha = on("Alpha");
    preview::TRPPaperLimits limits;
    alpha.GetCustomPaperLimits(limits);
    ASSERT_GT(limits.maxWidth, 3000);

    struct Case {
        int code, width, length;
        bool changed;
        int paperSize;
    };
    // One device runs through all the rows, so each starts from the paper the row before left. The
    // refused 31000 keeps legal (5), and the width of 1 keeps the user-defined size (256) set two
    // rows earlier.
    const Case cases[] = {
        {9, 0, 0, false, 9},         // A4, the queue's own
        {5, 0, 0, true, 5},          // legal
        {5, 0, 0, false, 5},         // the same again
        {31000, 0, 0, false, 5},     // no such paper
        {0, 1000, 2000, true, 256},  // user-defined
        {0, 1000, 2000, false, 256}, // the same again
        {0, 1, 2000, false, 256},    // narrower than the driver allows
        {11, 0, 0, true, 11},        // A5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(alpha.SetPaperSize(c.code, c.width, c.length), c.changed)
            << c.code << " " << c.width;
        EXPECT_EQ(alpha.DevMode()->paperSize, c.paperSize);
    }
    // A5 at the printer's resolution; the queue can print up to the edges.
    const int dpi = alpha.YDPI();
    // The queue's sizes are whole points.
    EXPECT_NEAR(alpha.PageHeight(), 210.0 / 25.4 * dpi, dpi / 72.0);
    // The tolerance is one point, 1/72 inch. A5 is 148 mm wide, which is 419.5 points, so a size
    // in whole points is already off by about half a point.
    EXPECT_NEAR(alpha.PageWidth(), 148.0 / 25.4 * alpha.XDPI(), alpha.XDPI() / 72.0);
    EXPECT_EQ(alpha.UnprintableMargins(), (preview::TRPMargins{0, 0, 0, 0}));
    // Turning the page swaps its sides: the width is now the 210 mm that was the height.
    alpha.SetOrientation(1);
    EXPECT_NEAR(alpha.PageWidth(), 210.0 / 25.4 * dpi, dpi / 72.0);
}

TEST_F(PrinterDeviceTest, MeasuresTextOnThePrinterCanvas) {
    TRPPrinterDevice& alpha = on("Alpha");
    preview::TRPTextFont font;
    font.Height = 100;
    const int wide = alpha.TextWidth("Claims", font);
    font.Height = 50;
    const int narrow = alpha.TextWidth("Claims", font);
    EXPECT_GT(narrow, 0);
    // Half the font height should give half the width; the 4 units allow for rounding in the two
    // measurements.
    EXPECT_NEAR(wide, 2 * narrow, 4);
    // A font without a height must still yield a width, so that text does not measure as nothing.
    font.Height = 0;
    EXPECT_GE(alpha.TextWidth("Claims", font), 1);
}

// Walks through the states of the device: idle, where calls that need a job fail; printing, where
// a second job and changes to the settings or the printer fail; and idle again. None of the
// refused calls may disturb the job, which EndDoc then closes normally.
TEST_F(PrinterDeviceTest, JobsAndSettingsAreGuardedByThePrintingState) {
    TRPPrinterDevice& alpha = on("Alpha");
    expectFailure([&] { alpha.EndDoc(); }, notPrinting);
    expectFailure([&] { alpha.NewPage(); }, notPrinting);
    expectFailure([&] { alpha.NextSheet(true); }, notPrinting);
    expectFailure([&] { alpha.AbortDoc(); }, notPrinting);

    alpha.BeginDoc();
    EXPECT_TRUE(alpha.Printing());
    EXPECT_EQ(alpha.ContextKind(), preview::TRPContextKind::Printing);
    expectFailure([&] { alpha.BeginDoc(); }, alreadyPrinting);
    expectFailure([&] { alpha.SetCopies(2); }, alreadyPrinting);
    expectFailure([&] { alpha.SetDuplex(1); }, alreadyPrinting);
    expectFailure([&] { alpha.SetCollate(true); }, alreadyPrinting);
    expectFailure([&] { alpha.SetPaperSize(9, 0, 0); }, alreadyPrinting);
    expectFailure([&] { alpha.SelectPaperByName("A4", true); }, alreadyPrinting);
    expectFailure([&] { alpha.SelectPrinterByName("Beta", true); }, alreadyPrinting);
    alpha.EndDoc();
    EXPECT_FALSE(alpha.Printing());
    EXPECT_EQ(alpha.ContextKind(), preview::TRPContextKind::None);
    // A job without a sheet reaches no queue.
    EXPECT_TRUE(newJobs().empty());
}

// Follows the settings through to the scheduler: each one must arrive as a job option or show in
// the output, since the device sends the document only once.
TEST_F(PrinterDeviceTest, CopiesCollationAndDuplexAreCarriedOutByTheSpooler) {
    TRPPrinterDevice& beta = on("Beta");
    beta.SetCopies(2);
    beta.SetCollate(true);
    beta.SetDuplex(1);
    beta.SelectBinByName("bottom", true);
    printPages(beta, "Quarterly claims", 4);

    const auto jobs = newJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Quarterly claims");
    EXPECT_EQ(jobs[0].copies, 2);
    // Four pages in two copies make 8 pages in the printed PDF.
    EXPECT_EQ(PdfPageCount(jobs[0].pdf), 8);
    EXPECT_THAT(jobs[0].options, HasSubstr("sides=two-sided-long-edge"));
    EXPECT_THAT(jobs[0].options, HasSubstr("media-source=bottom"));
    // The pattern asks for the option as a whole word, so a longer option name that contains it
    // does not match.
    EXPECT_THAT(jobs[0].options, ::testing::ContainsRegex("(^| )Collate( |$)"));
}

// NextSheet(false) ends page one, and its second call finds no page open and adds none. NewPage
// opens the second page, NextSheet(true) ends it and opens the third, and EndDoc closes that: 3
// pages.
TEST_F(PrinterDeviceTest, NextSheetEndsThePageAndStartsOneOnlyWhenAsked) {
    TRPPrinterDevice& alpha = on("Alpha");
    alpha.SetTitle("Sheets");
    alpha.BeginDocAndPage();
    EXPECT_TRUE(alpha.PageOpen());
    alpha.Canvas()->textOut({600, 600}, "One");
    alpha.NextSheet(false);
    EXPECT_FALSE(alpha.PageOpen());
    alpha.NextSheet(false);
    alpha.NewPage();
    alpha.Canvas()->textOut({600, 600}, "Two");
    alpha.NextSheet(true);
    alpha.Canvas()->textOut({600, 600}, "Three");
    alpha.EndDoc();

    const auto jobs = newJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(PdfPageCount(jobs[0].pdf), 3);
}

TEST_F(PrinterDeviceTest, AbortedJobReachesNoQueue) {
    TRPPrinterDevice& alpha = on("Alpha");
    alpha.BeginDocAndPage();
    alpha.Canvas()->textOut({600, 600}, "Never");
    alpha.AbortDoc();
    // The flag does not stay set after the abort, and the job printed next has to go through on
    // the same device.
    EXPECT_FALSE(alpha.Aborted());
    expectOnlyTheNextJobQueued(alpha, "After abort");
}

TEST_F(PrinterDeviceTest, AJobWhoseDocumentCannotBeWrittenWholeFailsAndReachesNoQueue) {
    TRPPrinterDevice& alpha = on("Alpha");
    alpha.BeginDocAndPage();
    alpha.Canvas()->textOut({600, 600}, "Cut short");
    {
        // The job's document is made before it is queued; a disk that fills up meanwhile
        // must fail the job instead of queueing what part of it was written.
        const testing_support::FileSizeLimit fullDisk(512);
        try {
            alpha.EndDoc();
            ADD_FAILURE() << "a job cut short by a full disk was reported as printed";
        } catch (const platform::EFOpenError& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith("Cannot create file \""));
        }
    }
    expectOnlyTheNextJobQueued(alpha, "After a full disk");
}

// The device accepts raw bytes during a job, and they must neither fail the job nor add a page to
// it.
TEST_F(PrinterDeviceTest, RawDataIsConsumed) {
    TRPPrinterDevice& alpha = on("Alpha");
    const std::uint8_t escape[] = {0x1b, 'E'};
    alpha.BeginDocAndPage();
    alpha.RawOut(escape);
    alpha.EndDoc();
    const auto jobs = newJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(PdfPageCount(jobs[0].pdf), 1);
}

// Drives the print dialog from inside its modal loop.
class DialogDriver {
public:
    // The hook gets each setup dialog while the driver exists. The zero timer puts `drive` off
    // until the dialog's event loop runs, since the dialog blocks the caller and has to be
    // answered from inside. `drive` is captured by copy because the hook and the timer outlive
    // this constructor call.
    explicit DialogDriver(std::function<void(QDialog&)> drive) {
        platform::setPrintSetupDialogHook([drive](void* widget) {
            auto* dialog = static_cast<QDialog*>(widget);
            // With the dialog as context object, the timer's call is dropped if the dialog is
            // destroyed first.
            QTimer::singleShot(0, dialog, [dialog, drive] { drive(*dialog); });
        });
    }
    // Removes the hook, so that a dialog opened later is not answered by this driver.
    ~DialogDriver() { platform::setPrintSetupDialogHook({}); }
};

/// Accepts the dialog with `copies` copies, on `printer` when one is named.
std::function<void(QDialog&)> acceptWith(int copies, const QString& printer = {}) {
    // Returns a function that fills in the dialog and accepts it. An empty `printer` leaves the
    // dialog's own choice of queue.
    return [copies, printer](QDialog& dialog) {
        if (!printer.isEmpty()) {
            auto* printers = dialog.findChild<QComboBox*>("printers");
            ASSERT_NE(printers, nullptr);
            printers->setCurrentIndex(printers->findText(printer));
        }
        if (auto* spin = dialog.findChild<QSpinBox*>("copies")) {
            spin->setValue(copies);
        }
        dialog.accept();
    };
}

TEST_F(PrinterDeviceTest, SetupDialogChoicesBecomeTheSelectedPrinterAndSettings) {
    TRPPrinterDevice& alpha = on("Alpha");
    {
        // A cancelled dialog returns false and keeps the queue, yet the settings still read as
        // changed afterwards.
        DialogDriver driver([](QDialog& dialog) { dialog.reject(); });
        EXPECT_FALSE(alpha.PrinterSetupDialog());
        EXPECT_EQ(alpha.DeviceName(), "Alpha");
        EXPECT_TRUE(alpha.SettingsChanged());
    }
    {
        DialogDriver driver(acceptWith(4));
        EXPECT_TRUE(alpha.PrinterSetupDialog());
        EXPECT_EQ(alpha.DeviceName(), "Alpha");
        EXPECT_EQ(alpha.GetCopies(), 4);
        // Set once the dialog was accepted, so that callers can tell the user's own choices from
        // settings made in code.
        EXPECT_TRUE(alpha.SettingsFromDialog());
    }
    {
        // Picking another queue in the dialog moves the device there with the copies entered, and
        // the answers follow the new queue: duplex, which Alpha lacks, is now supported.
        DialogDriver driver(acceptWith(5, "Beta"));
        EXPECT_TRUE(alpha.PrinterSetupDialog());
        EXPECT_EQ(alpha.DeviceName(), "Beta");
        EXPECT_EQ(alpha.GetCopies(), 5);
        EXPECT_TRUE(alpha.DuplexSupported());
    }
}

// With no queue to ask, the getters give fixed answers and the setters do nothing and throw
// nothing, so code that prints needs no special case before it touches a setting. The resolution
// is 100 here, not the 96 of the base device.
TEST(PrinterDeviceWithoutPrinters, AnswersNeutrallyAndIgnoresSetters) {
    CupsServer* server = testing_support::EmptyServer();
    REQUIRE_SERVER(server);
    // Points the process at the server without queues. The fixture's SetUp calls `Use()` on its
    // own server for each test, so the order of the tests does not matter.
    server->Use();
    TRPPrinterDevice device;
    EXPECT_TRUE(device.Printers().empty());
    EXPECT_TRUE(device.NoPrinters());
    EXPECT_EQ(device.PrinterIndex(), preview::kNoPrinterIndex);
    EXPECT_EQ(device.DevMode(), nullptr);
    EXPECT_EQ(device.MaxCopies(), 1);
    EXPECT_EQ(device.Canvas(), nullptr);
    EXPECT_EQ(device.XDPI(), 100);
    EXPECT_EQ(device.PageHeight(), 0);

    // Each value set here differs from the one read back below, so a setter that did take effect
    // would show.
    device.SetCopies(3);
    device.SetOrientation(1);
    device.SetDuplex(1);
    device.SetCollate(true);
    EXPECT_EQ(device.GetCopies(), 1);
    EXPECT_EQ(device.GetOrientation(), 0);
    EXPECT_EQ(device.GetDuplex(), 0);
    EXPECT_FALSE(device.GetCollate());
    EXPECT_FALSE(device.SelectBinByName("top", false));
    EXPECT_FALSE(device.SelectPaperByName("A4", false));
    EXPECT_FALSE(device.SetPaperSize(9, 0, 0));
    EXPECT_FALSE(device.DuplexSupported());
    EXPECT_FALSE(device.IsPaperAvailable(9));
    EXPECT_FALSE(device.PrinterSetupDialog());
}

} // namespace

namespace {

// Applies the printer settings of a snapshot header to a device on Beta. With `keep` set, copies,
// duplex, bin and collation stay as the device has them, but the header's paper is applied all the
// same.
TEST_F(PrinterDeviceTest, HeaderSettingsApplyUnlessTheDialogsAreKept) {
    snapshot::TSnapshotPrinterSettings header;
    header.bin = 2;
    header.collate = true;
    // Reads back as duplex 2 on the device when the header is applied.
    header.duplex = snapshot::dupHorizontal;
    header.copies = 3;
    header.paperSize = 256;
    header.paperWidth = 1000;
    header.paperLength = 2000;

    struct Case {
        bool keep;
        int version;
        int copies, duplex, source;
        bool collate;
    };
    // In the second row the copies still come from the header, while duplex and collation stay off
    // because of the older version.
    const Case cases[] = {
        {false, 2017, 3, 2, 2, true},
        {false, 1101, 3, 0, 2, false}, // bin, collate and duplex came with version 2000
        {true, 2017, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keep) + " " + std::to_string(c.version));
        TRPPrinterDevice device;
        ASSERT_TRUE(device.SelectPrinterByName("Beta", true));
        // Applies what selecting the printer left pending, so that the change seen at the end
        // comes from the header.
        device.PageHeight();
        preview::ApplyHeaderPrinterSettings(
            device, snapshot::DevicePrinterSettings(header, c.version), c.keep);
        EXPECT_EQ(device.GetCopies(), c.copies);
        EXPECT_EQ(device.GetDuplex(), c.duplex);
        EXPECT_EQ(device.GetCollate(), c.collate);
        EXPECT_EQ(device.DevMode()->defaultSource, c.source);
        // The paper always follows the snapshot.
        EXPECT_EQ(device.DevMode()->paperSize, 256);
        EXPECT_EQ(device.DevMode()->paperWidth, 1000);
        EXPECT_TRUE(device.SettingsChanged());
        // The width of 1000 is in tenths of a millimetre: 100 mm / 25.4 = 3.94 in. At 300 dpi that
        // would be 1181 pixels, with one point, about 4 pixels, of tolerance.
        EXPECT_NEAR(device.PageWidth(), 100 / 25.4 * device.XDPI(), device.XDPI() / 72.0);
    }
}

} // namespace
