// Save as PDF and Copy Page: every page through the PDF engine of snaptool pdf, read back with
// poppler's tools; a cancelled save leaves no file; the page as shown on the clipboard.
#include "platform/widgets/EventHandler.h"
#include "preview/PdfParts.h"
#include "tests/previewer/ViewerFeaturesFixture.h"
#include "tests/snapshot/PictureSnapshot.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RunProgram.h"

#include <QClipboard>
#include <QFileDialog>
#include <QProgressDialog>
#include <QStandardPaths>

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <thread>

namespace previewer_tests {
namespace {

std::string popplerTool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

class SavePdfTest : public ViewerFeaturesTest {
protected:
    void SetUp() override {
        if (popplerTool("pdfinfo").empty() || popplerTool("pdftotext").empty()) {
            GTEST_SKIP() << "poppler-utils is not installed";
        }
    }
    static std::string pdfText(const QString& pdf) {
        return testing_support::runProgram(popplerTool("pdftotext"), {pdf.toStdString(), "-"}).out;
    }
    static std::string pdfInfo(const QString& pdf) {
        return testing_support::runProgram(popplerTool("pdfinfo"), {pdf.toStdString()}).out;
    }
};

TEST_F(SavePdfTest, SaveAsPdfProposesTheDocumentsNameAndWritesEveryPage) {
    const QString file =
        textFile("Claim 4711.VFP", {{"Sheet one"}, {"Sheet two"}, {"Sheet three"}});
    start({file});
    QString proposed;
    whenModal([&proposed](QWidget& dialog) {
        auto& save = static_cast<QFileDialog&>(dialog);
        EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
        proposed = save.directory().filePath(
            save.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
        static_cast<QDialog&>(save).accept(); // QFileDialog's own checks the name
    });
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QString pdf = QString::fromStdString((folder / "Claim 4711.pdf").string());
    EXPECT_EQ(proposed, pdf);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_THAT(pdfInfo(pdf), ::testing::ContainsRegex("Pages: +3"));
    EXPECT_THAT(pdfInfo(pdf), ::testing::ContainsRegex("Title: +Claim texts"));
    EXPECT_EQ(pdfText(pdf), "Sheet one\n\n\fSheet two\n\n\fSheet three\n\n\f");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SavePdfTest, ACancelledSaveLeavesNoFile) {
    std::vector<PageTexts> pages(40, PageTexts{"A page"});
    start({textFile("long.VFP", pages)});
    const QString pdf = QString::fromStdString((folder / "long.pdf").string());
    bool sawProgress = false;
    // Cancel as soon as the progress dialog has shown a page or two.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("SavePdfProgress"));
        if (progress != nullptr && progress->value() >= 2) {
            sawProgress = true;
            EXPECT_THAT(progress->labelText().toStdString(),
                        ::testing::MatchesRegex("Saving page [0-9]+ of 40"));
            progress->cancel();
            poll.stop();
        }
    });
    poll.start();
    EXPECT_FALSE(features().SavePdf(pdf));
    EXPECT_TRUE(sawProgress);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(QDir(QString::fromStdString(folder.path().string()))
                    .entryList({QStringLiteral("*.pdf*")}, QDir::Files)
                    .isEmpty());

    // An older file of that name stays as it was.
    folder.write("long.pdf", std::vector<unsigned char>{'o', 'l', 'd'});
    poll.start();
    EXPECT_FALSE(features().SavePdf(pdf));
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

// A disk that fills up during the save: the error box tells it, the older file of that name
// stays byte for byte and nothing else is left beside it.
TEST_F(SavePdfTest, ASaveOnAFullDiskFailsAndKeepsTheOlderFile) {
    const QString file = QString::fromStdString(
        folder.write("pictures.VFP", testing_support::noisePictureSnapshot(3)).string());
    start({file});
    const QString pdf = QString::fromStdString((folder / "pictures.pdf").string());
    const std::vector<unsigned char> old{'%', 'P', 'D', 'F', ' ', 'o', 'l', 'd'};
    folder.write("pictures.pdf", old);
    {
        const testing_support::FileSizeLimit full(40 * 1024);
        // As the command runs it, once its dialog has given the name.
        platform::runEventHandler([&] { features().SavePdf(pdf); });
    }
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"Cannot create file \"" + pdf.toStdString() + "\"."});
    EXPECT_EQ(testing_support::readFile(pdf.toStdString()), old);
    EXPECT_EQ(QDir(QString::fromStdString(folder.path().string()))
                  .entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"pictures.VFP", "pictures.pdf"}));
}

// A document worth parts (many pages, each with a picture to encode) is written in parts on
// several workers where the machine has more than one processor: the same pages in the same
// order.
TEST_F(SavePdfTest, ALongDocumentSavesEveryPageInOrder) {
    constexpr int kPages = 100;
    const std::vector<unsigned char> snapshot = testing_support::noisePictureSnapshot(kPages);
    if (std::thread::hardware_concurrency() > 1) {
        platform::TMemoryStream stream(snapshot);
        snapshot::TSnapshotInput input;
        input.SetStreamMode(snapshot::smUser);
        input.AttachStream(&stream);
        const std::optional<preview::TPdfWork> work =
            preview::MeasurePdfWork(input, snapshot::TPageSelection(1, 65535, ""));
        ASSERT_TRUE(work);
        ASSERT_GT(preview::PdfPartsFor(*work, 2), 1) << "no longer a document worth parts";
    }
    start({QString::fromStdString(folder.write("long.VFP", snapshot).string())});
    const QString pdf = QString::fromStdString((folder / "long.pdf").string());
    ASSERT_TRUE(features().SavePdf(pdf));
    EXPECT_THAT(pdfInfo(pdf), ::testing::ContainsRegex("Pages: +100"));
    EXPECT_THAT(pdfInfo(pdf), ::testing::ContainsRegex("Title: +Claim pictures"));
    std::string expected;
    for (int page = 1; page <= kPages; ++page) {
        expected += "Sheet " + std::to_string(page) + "\n\n\f";
    }
    EXPECT_EQ(pdfText(pdf), expected);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ViewerFeaturesTest, CopyPagePutsThePageAsShownOnTheClipboard) {
    start({textFile("claim.VFP", {{"Claim summary"}})});
    form->FilePreview1.SetZoomFactor(50);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), form->FilePreview1.PageBitmap());

    // In a field with a selection, Ctrl+C copies the field's text as a field does.
    form->ZoomEdit->setFocus();
    form->ZoomEdit->selectAll();
    QTest::keyClick(form->ZoomEdit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "50.0");
    // Without one, the page again.
    form->ZoomEdit->deselect();
    QTest::keyClick(form->ZoomEdit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
}

} // namespace
} // namespace previewer_tests
