// Snapview against a private CUPS scheduler that has no queue: nothing can be printed, and the
// print job (not the dialog) says so in an error box.
#include "tests/previewer/CupsWindowFixture.h"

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

class NoPrintersTest : public previewer_tests::CupsWindowTest {
protected:
    static void SetUpTestSuite() {
        startServer([](CupsServer&) { return true; });
    }

    QString markedFile(const std::string& name, int pages) const {
        return CupsWindowTest::markedFile(name, pages, "Unprinted");
    }
};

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
