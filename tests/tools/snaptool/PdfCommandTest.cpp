// snaptool pdf: pages as a printer gets them, checked with poppler's pdfinfo and pdftotext;
// every case both in one part and written in parts on several workers (joined at the end),
// which must come out the same.
#include "tests/snapshot/FiledSnapshot.h"
#include "tests/snapshot/PictureSnapshot.h"
#include "tests/snapshot/TextSnapshot.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/CupsServer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using testing_support::ProgramResult;
using testing_support::runProgram;

/// The workers a case runs with: one, or one part for every page of these small documents.
class SnaptoolPdf : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (testing_support::FindProgram("pdfinfo").empty() ||
            testing_support::FindProgram("pdftotext").empty()) {
            GTEST_SKIP() << "poppler-utils is not installed";
        }
        // Page 1 letter, page 2 landscape letter, page 3 A5; a printer-only text on page 1.
        const struct { double width, height; } next[] = {{11, 8.5}, {5.8268, 8.2677}, {0, 0}};
        file_ = dir_.write(
            "claim.vfp", testing_support::filedSnapshot(
                             {.title = "Claim 4711 summary"}, 3,
                             [&next](snapshot::TReportFiler& filer, int page) {
                                 filer.SetLineY(1);
                                 filer.TextFromLeft("Sheet number " + std::to_string(page), 1);
                                 filer.Rectangle(0.5, 0.5, 3, 2);
                                 if (page == 1) {
                                     filer.OnlyPrinter();
                                     filer.SetLineY(4);
                                     filer.TextFromLeft("Printer copy", 1);
                                     filer.AnyDestination();
                                 }
                                 if (page < 3) {
                                     filer.SetPageSize(next[page - 1].width, next[page - 1].height);
                                 }
                             }));
    }

    ProgramResult pdf(const std::vector<std::string>& extra) {
        std::vector<std::string> args{"pdf", file_.string(), "-o", output().string(),
                                      "-j",  GetParam()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(SNAPTOOL_PATH, args);
    }
    /// Makes the snapshot break off in its last page.
    void cutTheLastPageShort() {
        const auto whole = testing_support::readFile(file_);
        file_ = dir_.write("cut.vfp", std::vector<unsigned char>(whole.begin(), whole.end() - 40));
    }
    std::filesystem::path output() const { return dir_ / "out.pdf"; }
    std::string text() const {
        return runProgram(testing_support::FindProgram("pdftotext"), {output().string(), "-"}).out;
    }

    testing_support::TempDir dir_;
    std::filesystem::path file_;
};

TEST_P(SnaptoolPdf, EveryPageInItsOwnSizeWithSearchableTextAndTheTitle) {
    const ProgramResult result = pdf({});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto sizes = testing_support::PdfPageSizes(output());
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_NEAR(sizes[0].width, 612, 1);
    EXPECT_NEAR(sizes[0].height, 792, 1);
    EXPECT_NEAR(sizes[1].width, 792, 1);
    EXPECT_NEAR(sizes[1].height, 612, 1);
    EXPECT_NEAR(sizes[2].width, 419.5, 1);
    EXPECT_NEAR(sizes[2].height, 595.3, 1);
    // Pages are separated by form feeds.
    EXPECT_EQ(text(), "Sheet number 1\n\nPrinter copy\n\n\fSheet number 2\n\n\f"
                      "Sheet number 3\n\n\f");
    const ProgramResult info =
        runProgram(testing_support::FindProgram("pdfinfo"), {output().string()});
    EXPECT_THAT(info.out, ::testing::ContainsRegex("Title: +Claim 4711 summary"));
}

TEST_P(SnaptoolPdf, PagesFollowTheSelectionAndItsOrder) {
    const struct {
        std::string selection;
        std::vector<int> sheets;
    } cases[] = {
        {"2", {2}},
        {"3,1", {1, 3}},
        {"1-3,R", {3, 2, 1}},
        {"EVEN", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        const ProgramResult result = pdf({"--pages", c.selection});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string texts = text();
        std::vector<int> sheets;
        for (std::size_t at = texts.find("Sheet number "); at != std::string::npos;
             at = texts.find("Sheet number ", at + 1)) {
            sheets.push_back(texts[at + 13] - '0');
        }
        EXPECT_EQ(sheets, c.sheets);
        EXPECT_EQ(testing_support::PdfPageCount(output()), static_cast<int>(c.sheets.size()));
    }
}

TEST_P(SnaptoolPdf, RefusesBadSelectionsAndEmptyOutput) {
    EXPECT_EQ(pdf({"--pages", "1,x"}).firstErrorLine(), "'X' is not a valid integer value");
    const ProgramResult none = pdf({"--pages", "7"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.firstErrorLine(), "No page is selected.");
    EXPECT_FALSE(std::filesystem::exists(output()));
    EXPECT_EQ(runProgram(SNAPTOOL_PATH, {"pdf", file_.string()}).exitCode, 2);
    for (const char* workers : {"0", "257", "many"}) {
        EXPECT_EQ(pdf({"-j", workers}).exitCode, 2) << workers;
    }
}

// A file that breaks off in its last page fails in every part, with the message a run of one
// part gives, and leaves no file.
TEST_P(SnaptoolPdf, AFileCutShortFailsAndLeavesNoFile) {
    cutTheLastPageShort();
    const ProgramResult result = pdf({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.firstErrorLine(), "Stream read error");
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// A disk that fills up while the PDF is written: the failure is told, an older file of that
// name stays byte for byte and nothing else is left; a device that refuses writes fails too.
TEST_P(SnaptoolPdf, AFullDiskFailsAndKeepsTheOlderFile) {
    // Three pages written in blocks larger than any buffer.
    file_ = dir_.write("pictures.vfp", testing_support::noisePictureSnapshot(3));
    const std::vector<unsigned char> old{'%', 'P', 'D', 'F', ' ', 'o', 'l', 'd'};
    dir_.write("out.pdf", old);
    ProgramResult result;
    {
        const testing_support::FileSizeLimit full(40 * 1024);
        result = pdf({});
    }
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.firstErrorLine(), "Cannot create file \"" + output().string() + "\".");
    EXPECT_EQ(testing_support::readFile(output()), old);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"claim.vfp", "pictures.vfp", "out.pdf"}));

    if (std::filesystem::exists("/dev/full")) {
        const ProgramResult refused =
            runProgram(SNAPTOOL_PATH, {"pdf", file_.string(), "-o", "/dev/full", "-j", GetParam()});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.firstErrorLine(), "Cannot create file \"/dev/full\".");
    }
    // With room enough, the same file is written.
    ASSERT_EQ(pdf({}).exitCode, 0);
    EXPECT_EQ(testing_support::PdfPageCount(output()), 3);
}

// Pages after the selection are not read: the pages before a damaged one still convert.
TEST_P(SnaptoolPdf, PagesBeforeADamagedOneStillConvert) {
    cutTheLastPageShort();
    const ProgramResult result = pdf({"--pages", "1-2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(testing_support::PdfPageCount(output()), 2);
    EXPECT_NE(text().find("Sheet number 2"), std::string::npos);
}

// A copy of snaptool away from its joining module still writes the document, in one run.
TEST_P(SnaptoolPdf, ACopyWithoutTheJoiningModuleWritesItInOneRun) {
    const auto copy = dir_ / "snaptool";
    std::filesystem::copy_file(SNAPTOOL_PATH, copy);
    const ProgramResult result = runProgram(
        copy.string(), {"pdf", file_.string(), "-o", output().string(), "-j", GetParam()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(testing_support::PdfPageCount(output()), 3);
    EXPECT_NE(text().find("Sheet number 3"), std::string::npos);
}

// A picture in a report comes from a lossless source and is often drawn again (the logo of every
// page, stored once in the snapshot): the PDF keeps its pixels exactly and holds it once.
TEST_P(SnaptoolPdf, PicturesStayLosslessAndOneImageServesEveryDrawing) {
    if (testing_support::FindProgram("pdfimages").empty()) {
        GTEST_SKIP() << "pdfimages is not installed";
    }
    // A 24 × 16 bitmap of many colours, which a lossy encoding could not keep.
    std::vector<std::uint8_t> bmp = testing_support::bmpFileBytes(24, 16, 0);
    for (std::size_t i = 54; i < bmp.size(); ++i) {
        bmp[i] = static_cast<std::uint8_t>(i * 37 % 251);
    }
    const snapshot::TGraphicRef logo(snapshot::gkBitmap, bmp);
    file_ = dir_.write("logo.vfp", testing_support::filedSnapshot(
                                       {}, 2, [&logo](snapshot::TReportFiler& filer, int page) {
                                           if (page == 1) {
                                               filer.BitmapInRect(logo, 1, 1, 1.25, 1 + 1.0 / 6);
                                               filer.RegisterGraphic(1);
                                               filer.ReuseGraphic(1);
                                               filer.BitmapInRect(logo, 3, 1, 3.5, 1.5);
                                           } else {
                                               filer.ReuseGraphic(1);
                                               filer.BitmapInRect(logo, 1, 1, 2, 2);
                                           }
                                       }));
    ASSERT_EQ(pdf({}).exitCode, 0);

    std::set<std::string> objects;
    int drawings = 0;
    for (const testing_support::PdfImageDrawing& drawing :
         testing_support::PdfImageDrawings(output())) {
        ++drawings;
        EXPECT_EQ(drawing.encoding, "image")
            << "stored as " << drawing.encoding << ", not losslessly";
        objects.insert(drawing.object);
    }
    EXPECT_EQ(drawings, 3);
    EXPECT_EQ(objects.size(), 1u);

    const auto prefix = dir_ / "extracted";
    runProgram(testing_support::FindProgram("pdfimages"),
               {"-png", "-f", "1", "-l", "1", output().string(), prefix.string()});
    const QImage extracted(QString::fromStdString(prefix.string() + "-000.png"));
    ASSERT_EQ(extracted.size(), QSize(24, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            // BMP rows run bottom-up, each pixel blue, green, red.
            const std::size_t at = 54 + static_cast<std::size_t>((15 - y) * 72 + x * 3);
            ASSERT_EQ(extracted.pixel(x, y) & 0xFFFFFF,
                      static_cast<QRgb>(bmp[at + 2] << 16 | bmp[at + 1] << 8 | bmp[at]))
                << x << "," << y;
        }
    }
}

/// How many parts wrote `pdf`: each part embeds the fonts it uses, the joining keeps them.
int fontsEmbedded(const std::filesystem::path& pdf) {
    const std::string list =
        runProgram(testing_support::FindProgram("pdffonts"), {pdf.string()}).out;
    int fonts = 0;
    for (std::size_t at = list.find('\n'); at != std::string::npos; at = list.find('\n', at + 1)) {
        fonts += list.compare(at + 1, 5, "Liber") == 0 || list.compare(at + 1, 5, "DejaV") == 0;
    }
    return fonts;
}

/// `bytes` (written by textSnapshot) with a header that claims `pages` pages.
std::vector<unsigned char> claimingPages(std::vector<unsigned char> bytes, int pages) {
    // The count follows the signature, the version and the title "Claim texts" (a short text).
    const std::size_t at = 1 + 2 + 1 + std::string("Claim texts").size();
    bytes.at(at) = static_cast<unsigned char>(pages);
    bytes.at(at + 1) = static_cast<unsigned char>(pages >> 8);
    return bytes;
}

// The parts follow the work: the pages that exist and their records, not the count a header
// claims nor the count of pages alone; -j N is a maximum.
TEST(SnaptoolPdfParts, FollowTheWorkOfThePagesThatExist) {
    if (testing_support::FindProgram("pdffonts").empty()) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    std::vector<testing_support::PageTexts> light;
    for (int page = 1; page <= 300; ++page) {
        light.push_back({"Page " + std::to_string(page)});
    }
    const struct {
        const char* name;
        std::vector<unsigned char> snapshot;
        std::vector<std::string> options;
        int parts;
    } cases[] = {
        {"one page under a header of 500",
         claimingPages(testing_support::textSnapshot({{"One"}}), 500),
         {"-j", "4"},
         1},
        {"300 light pages", testing_support::textSnapshot(light), {}, 1},
        {"three pages, three parts asked",
         testing_support::noisePictureSnapshot(3),
         {"-j", "3"},
         3},
        {"three pages, more parts asked", testing_support::noisePictureSnapshot(3), {"-j", "8"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testing_support::TempDir dir;
        const auto file = dir.write("claim.vfp", c.snapshot);
        std::vector<std::string> args{"pdf", file.string(), "-o", (dir / "out.pdf").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramResult result = runProgram(SNAPTOOL_PATH, args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(fontsEmbedded(dir / "out.pdf"), c.parts);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, SnaptoolPdf, testing::Values("1", "3"),
                         [](const testing::TestParamInfo<const char*>& workers) {
                             return std::string(workers.param) == "1" ? "OnePart" : "ThreeParts";
                         });

} // namespace
