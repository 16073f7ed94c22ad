// Texts that name the output device (report macros 13 to 15) on each kind of output: the screen
// preview, a print job on a CUPS queue of a private scheduler, and snaptool's PDF; in a page's
// texts and in the document's title.
#include "devices/RPPrinterDevice.h"
#include "preview/RPreview.h"
#include "preview/ReportPrinter.h"
#include "preview/SharedPrinter.h"
#include "snapshot/RPDefine.h"
#include "snapshot/RPFiler.h"
#include "tests/platform/tray/QtApp.h"
#include "tests/support/CupsServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QScrollArea>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing_support::CupsServer;
using testing_support::FindProgram;
using testing_support::runProgram;

constexpr const char* kQueue = "ClaimsOffice";
constexpr const char* kQueueModel = "Valmor Claims Laser 4000 PS";
// The user name and password a device URI may carry are no part of where the printer is and
// must not reach paper (the scheduler hides them from its clients).
constexpr const char* kQueueUri = "valmor-pdf://clerk:s3cret@printhost/claims";
constexpr const char* kQueuePort = "valmor-pdf://printhost/claims";

std::string macro(int number) {
    return std::string(snapshot::kMacroTokenMarker) + std::to_string(number);
}

/// One page with a line for each of the device's name, driver and port, given as texts (with
/// macro tokens or without).
void writeDeviceNamePage(const fs::path& path, const std::string& name, const std::string& driver,
                         const std::string& port, const std::string& title = "Device names") {
    snapshot::TReportFiler writer;
    writer.SetFileName(path);
    writer.SetTitle(title);
    writer.BeginDoc();
    writer.SetFontSize(9);
    const std::string lines[] = {"Printer: " + name, "Driver: " + driver, "Port: " + port};
    for (int i = 0; i < 3; ++i) {
        writer.SetLineY(1 + 0.5 * i);
        writer.TextFromLeft(lines[i], 0.5);
    }
    writer.EndDoc();
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string pdfText(const fs::path& pdf) {
    return runProgram(FindProgram("pdftotext"), {pdf.string(), "-"}).out;
}

/// The document title `pdf` gives in its information.
std::string pdfTitle(const fs::path& pdf) {
    const std::string info = runProgram(FindProgram("pdfinfo"), {pdf.string()}).out;
    const std::size_t line = info.find("Title:");
    if (line == std::string::npos) {
        return {};
    }
    const std::size_t value = info.find_first_not_of(' ', line + 6);
    return info.substr(value, info.find('\n', value) - value);
}

/// The first page of `pdf` in grey at 50 dpi, as the bytes of its picture file.
std::string pdfPicture(const fs::path& pdf) {
    const testing_support::TempDir dir;
    const testing_support::ProgramResult r =
        runProgram(FindProgram("pdftoppm"),
                   {"-gray", "-r", "50", "-singlefile", pdf.string(), (dir / "page").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return fileBytes(dir / "page.pgm");
}

class DeviceNamesTest : public tray_tests::QtTest {
protected:
    static void SetUpTestSuite() {
        if (!CupsServer::Installed() || FindProgram("pdftotext").empty() ||
            FindProgram("pdftoppm").empty()) {
            return;
        }
        server_ = std::make_unique<CupsServer>();
        if (!server_->Running() ||
            !server_->AddQueue(kQueue, {.makeAndModel = kQueueModel, .deviceUri = kQueueUri})) {
            startError_ = server_->Error();
            server_.reset();
            return;
        }
        // Before the program's printer first asks for queues.
        server_->Use();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(startError_.empty()) << startError_;
        if (!server_) {
            GTEST_SKIP() << "CUPS (cupsd, gs, cups-pdf) or poppler-utils is not installed";
        }
    }

public:
    /// What an output shows of a snapshot: page 1 (as texts, or as a picture where its texts
    /// cannot be read back) and the document's title.
    struct Shown {
        std::string page;
        std::string title;
    };

    /// The texts the screen preview draws on page 1, and the title it gives the document.
    Shown onScreen(const fs::path& snapshotFile) {
        QScrollArea box;
        box.resize(400, 300);
        preview::TFilePreview preview;
        preview.SetScrollBox(&box);
        preview.SetStreamMode(snapshot::smFile);
        preview.SetFileName(snapshotFile.string());
        Shown shown;
        preview.OnTextOutput = [&](std::string_view text) {
            shown.page += std::string(text) + "\n";
        };
        preview.BeginPreview();
        shown.title = preview.SnapshotHeader().Title;
        preview.EndPreview();
        return shown;
    }

    /// The page Snapview's print path hands to the queue, as the queue printed it, and the
    /// job's title. (The text of a job's PDF cannot be read back: the spooler's filters drop
    /// what maps glyphs to characters, so the page is compared as a picture.)
    Shown printed(const fs::path& snapshotFile) {
        preview::TRPPrinterDevice& device = preview::SharedPrinterDevice();
        EXPECT_TRUE(device.SelectPrinterByName(kQueue, true));
        preview::TRPSharedPrinter shared(device);
        preview::TReportPrinter printer(&shared);
        printer.SetStreamMode(snapshot::smFile);
        printer.SetFileName(snapshotFile.string());
        const std::size_t before = server_->Jobs().size();
        printer.PrintAll();
        EXPECT_TRUE(server_->WaitForJobs()) << server_->Log();
        const std::vector<testing_support::CupsJob> jobs = server_->Jobs();
        if (jobs.size() != before + 1) {
            ADD_FAILURE() << "no job reached the queue: " << server_->Log();
            return {};
        }
        return {pdfPicture(jobs.back().pdf), jobs.back().title};
    }

    /// The text of snaptool's PDF of the snapshot, and the PDF's title.
    Shown inPdf(const fs::path& snapshotFile) {
        const testing_support::ProgramResult result =
            runProgram(SNAPTOOL_PATH, {"pdf", snapshotFile.string(), "-o", pdfFile.string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return {pdfText(pdfFile), pdfTitle(pdfFile)};
    }

protected:
    testing_support::TempDir dir;
    const fs::path pdfFile = dir / "names.pdf";

    static inline std::unique_ptr<CupsServer> server_;
    static inline std::string startError_;
};

// Each output shows the page whose texts ask for the device's names exactly as it shows a page
// that carries the names the device should give as plain text, and its title names them the
// same way.
TEST_F(DeviceNamesTest, PagesAndTitlesNameTheDeviceTheyAreOutputOn) {
    struct Case {
        const char* output;
        std::function<Shown(DeviceNamesTest&, const fs::path&)> shown;
        std::string name;
        std::string driver;
        std::string port;
    };
    const Case cases[] = {
        {"screen preview", &DeviceNamesTest::onScreen, "Preview", "Preview", "Screen"},
        {"print job on a queue", &DeviceNamesTest::printed, kQueue, kQueueModel, kQueuePort},
        {"snaptool pdf", &DeviceNamesTest::inPdf, "PDF", "snaptool", pdfFile.string()},
    };
    const fs::path asked = dir / "macros.vfp";
    // The title asks for the page count too: it is read before the count in the file.
    writeDeviceNamePage(asked, macro(13), macro(14), macro(15),
                        macro(13) + " | " + macro(14) + " | " + macro(15) + " | " + macro(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const fs::path expected = dir / "expected.vfp";
        writeDeviceNamePage(expected, c.name, c.driver, c.port);
        const Shown shown = c.shown(*this, asked);
        const std::string reference = c.shown(*this, expected).page;
        EXPECT_FALSE(reference.empty());
        // Texts are shown as they are; pictures would only fill the screen.
        constexpr std::size_t kReadable = 1000;
        EXPECT_TRUE(shown.page == reference)
            << (reference.size() < kReadable ? "shown:\n" + shown.page + "\nexpected:\n" + reference
                                             : "the printed page differs from the expected one");
        EXPECT_EQ(shown.title, c.name + " | " + c.driver + " | " + c.port + " | 1");
    }
}

} // namespace
