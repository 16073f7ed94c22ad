// Snapview against a private CUPS scheduler that has no queue: nothing can be printed, and the
// print job (not the dialog) says so in an error box.
#include "tests/previewer/MainWindowFixture.h"
#include "tests/previewer/MarkedPages.h"

#include <QCheckBox>
#include <QPushButton>

#include <memory>
#include <string>

namespace {

using preview::TRPSetupForm;
using testing_support::CupsServer;

const platform::MessageBoxRequest NoPrintersBox{
    "No printers are defined, aborting print job.", "ValMor File Previewer",
    platform::MessageKind::Error, platform::MessageButtons::Ok};

class NoPrintersTest : public previewer_tests::MainWindowTest {
protected:
    static void SetUpTestSuite() {
        if (!CupsServer::Installed())
            return;
        server_ = std::make_unique<CupsServer>();
        if (!server_->Running()) {
            startError_ = server_->Error();
            server_.reset();
            return;
        }
        server_->Use();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(startError_.empty()) << startError_;
        if (!server_)
            GTEST_SKIP() << "CUPS (cupsd, gs, pdfinfo, cups-pdf) is not installed";
    }

    QString markedFile(const std::string& name, int pages) const {
        const std::filesystem::path path = folder / name;
        previewer_tests::writeMarkedSnapshot(path, "Unprinted", pages);
        return QString::fromStdString(path.string());
    }

    static std::unique_ptr<CupsServer> server_;
    static std::string startError_;
};

std::unique_ptr<CupsServer> NoPrintersTest::server_;
std::string NoPrintersTest::startError_;

TEST_F(NoPrintersTest, DashPReportsThatNoPrinterIsDefinedAndStillCloses) {
    start({markedFile("none.VFP", 2), "-P"});
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], NoPrintersBox);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
}

TEST_F(NoPrintersTest, TheDialogOffersNoOptionsAndOkEndsInTheBox) {
    start({markedFile("dialog.VFP", 4)});
    bool dialogSeen = false;
    whenModal([&](QWidget& modal) {
        auto* dialog = dynamic_cast<TRPSetupForm*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialogSeen = true;
        EXPECT_EQ(dialog->PrinterLabel->text(), QStringLiteral("No printers installed!"));
        for (QWidget* option : std::initializer_list<QWidget*>{dialog->CollateCK, dialog->CopiesED,
                                                               dialog->CopiesLabel,
                                                               dialog->DuplexCK, dialog->SetupBB}) {
            EXPECT_FALSE(option->isEnabled()) << option->objectName().toStdString();
        }
        // The range still comes from the snapshot.
        EXPECT_EQ(dialog->ToED->text(), QStringLiteral("4"));
        QTest::mouseClick(dialog->bbtnOK, Qt::LeftButton);
        // Closing the dialog reports nothing: the job does.
        EXPECT_TRUE(boxes.shown.empty());
    });
    QTest::mouseClick(form->SBPrint, Qt::LeftButton);
    EXPECT_TRUE(dialogSeen);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], NoPrintersBox);
    // The window stays up and usable.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->FilePreview1.Previewing());
}

} // namespace
