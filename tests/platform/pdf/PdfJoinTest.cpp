// Joining PDF documents: every page of every part in order and in its own size, texts kept,
// the first part's information, one copy of a picture the parts share; and a clear failure for
// what is no PDF. Checked with poppler's tools.
#include "platform/pdf/PdfJoin.h"

#include "platform/core/Errors.h"
#include "tests/support/CupsServer.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using testing_support::runProgram;

struct TestPage {
    const char* text;
    double widthInches;
    double heightInches;
};

// Each call gives the same pixels, so separate documents carry equal pictures that a join can
// merge. The factors keep the colours in range: at most 39 × 6 = 234 red and 19 × 12 = 228 green.
QImage logo() {
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 6, y * 12, 90));
        }
    }
    return image;
}

/// A PDF with a page of each size and text in `pages`, every page showing the logo too.
std::string documentOf(const std::vector<TestPage>& pages, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator("join test");
    QPainter painter;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TestPage& page = pages[i];
        // A page takes the layout in force when it starts, so this comes before begin() for the
        // first page and before newPage() for the others. ExactMatch keeps the size as given; a
        // looser match could turn 5.8 × 8.3 inches into the nearby A5.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(page.widthInches, page.heightInches),
                                                   QPageSize::Inch, {}, QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF()));
        if (i == 0) {
            painter.begin(&writer);
        } else {
            writer.newPage();
        }
        painter.drawText(QPointF(200, 400), QString::fromLatin1(page.text));
        painter.drawImage(QRectF(200, 600, 800, 400), logo());
    }
    // The writer completes the file when painting ends, so bytes may be read only after this.
    painter.end();
    return bytes.toStdString();
}

class PdfJoin : public testing_support::GuiTest {
protected:
    // A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        for (const char* tool : {"pdfinfo", "pdftotext", "pdfimages"}) {
            if (testing_support::FindProgram(tool).empty()) {
                GTEST_SKIP() << tool << " (poppler-utils) is not installed";
            }
        }
    }

    // Each call in a test overwrites the same file. The stream is a temporary that closes at the
    // end of its statement, so the file is complete before a tool opens it.
    std::filesystem::path written(const std::string& pdf) const {
        const auto path = dir_ / "joined.pdf";
        std::ofstream(path, std::ios::binary) << pdf;
        return path;
    }

    testing_support::TempDir dir_;
};

TEST_F(PdfJoin, KeepsEveryPageInOrderWithTheFirstPartsInformationAndOnePicture) {
    const std::string first =
        documentOf({{"Sheet one", 8.5, 11}, {"Sheet two", 11, 8.5}}, QStringLiteral("Claim 4711"));
    const std::string second = documentOf({{"Sheet three", 5.8, 8.3}}, QStringLiteral("Other"));
    const std::string third = documentOf({{"Sheet four", 8.5, 14}}, QStringLiteral("Third"));
    const auto path = written(platform::joinPdfDocuments({first, second, third}));

    const auto sizes = testing_support::PdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 4u);
    // Inches times 72 points: 8.5 × 11 gives 612 × 792 and 5.8 × 8.3 gives 417.6 × 597.6. One
    // point of tolerance allows for rounding in the writer.
    const double expected[][2] = {{612, 792}, {792, 612}, {417.6, 597.6}, {612, 1008}};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_NEAR(sizes[i].width, expected[i][0], 1) << "page " << i + 1;
        EXPECT_NEAR(sizes[i].height, expected[i][1], 1) << "page " << i + 1;
    }
    const std::string text =
        runProgram(testing_support::FindProgram("pdftotext"), {path.string(), "-"}).out;
    const auto one = text.find("Sheet one");
    const auto two = text.find("Sheet two");
    const auto three = text.find("Sheet three");
    const auto four = text.find("Sheet four");
    // Checking the last text is enough: a missing earlier one yields npos, the largest value, and
    // one of the comparisons below then fails.
    ASSERT_NE(four, std::string::npos) << text;
    EXPECT_TRUE(one < two && two < three && three < four) << text;

    const std::string info =
        runProgram(testing_support::FindProgram("pdfinfo"), {path.string()}).out;
    // Only the title tells the parts apart, since documentOf gives all of them the same creator.
    EXPECT_NE(info.find("Claim 4711"), std::string::npos) << info;
    EXPECT_NE(info.find("join test"), std::string::npos) << info;

    std::set<std::string> objects;
    int drawings = 0;
    for (const testing_support::PdfImageDrawing& drawing :
         testing_support::PdfImageDrawings(path)) {
        objects.insert(drawing.object);
        ++drawings;
    }
    // Four pages draw the logo, yet all four drawings must refer to a single object. Without
    // merging there would be one object or more for each of the three parts.
    EXPECT_EQ(drawings, 4);
    EXPECT_EQ(objects.size(), 1u);
}

TEST_F(PdfJoin, RefusesWhatIsNoPdf) {
    const std::string good = documentOf({{"Sheet one", 8.5, 11}}, QStringLiteral("Claim"));
    const struct {
        const char* name;
        // The views borrow their text, so good must outlive the table.
        std::vector<std::string_view> parts;
    } cases[] = {
        {"no parts", {}},
        {"a part that is text", {good, "not a PDF at all"}},
        {"a part cut short", {good, std::string_view(good).substr(0, good.size() / 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)platform::joinPdfDocuments(c.parts);
            // Unlike FAIL, this records the failure and lets the remaining cases run.
            ADD_FAILURE() << "joined";
        } catch (const platform::EReportError& error) {
            EXPECT_STREQ(error.what(), "Invalid PDF document");
        }
    }
}

} // namespace
