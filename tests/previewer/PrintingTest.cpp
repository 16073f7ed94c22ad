// Snapview printing into a private CUPS scheduler: "Office" (the default queue) and "Twosided"
// (with a duplex option). Every job comes out as a PDF; the bar on each page tells which
// snapshot page a sheet is.
#include "devices/RPPrinterDevice.h"
#include "previewer/ViewerFeatures.h"
#include "snapshot/RPDefine.h"
#include "tests/previewer/CupsWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using preview::TRPSetupForm;
using previewer_tests::markedPages;
using ::testing::ElementsAreArray;
using testing_support::CupsJob;
using testing_support::CupsServer;

const std::string Title = "Claim 2024-117 photos";

class PrintingTest : public previewer_tests::CupsWindowTest {
protected:
    static void SetUpTestSuite() {
        startServer([](CupsServer& server) {
            return server.AddQueue("Office") && server.AddQueue("Twosided", {.duplex = true}) &&
                   server.SetDefault("Office");
        });
    }

    void SetUp() override {
        CupsWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(server_->WaitForJobs()) << server_->Log();
        jobsBefore_ = server_->Jobs().size();
        // The program's one printer outlives each window: every test starts on the default.
        ASSERT_TRUE(preview::SharedPrinterDevice().SelectPrinterByName("Office", true));
    }

    QString markedFile(const std::string& name, int pages) const {
        return CupsWindowTest::markedFile(name, pages, Title);
    }

    /// The jobs printed since the test began, once the scheduler has finished them.
    std::vector<CupsJob> newJobs() const {
        EXPECT_TRUE(server_->WaitForJobs()) << server_->Log();
        std::vector<CupsJob> jobs = server_->Jobs();
        jobs.erase(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(jobsBefore_));
        return jobs;
    }

    /// Clicks Print; once the Output Options dialog is up, `choose` fills it in and OK is
    /// pressed (`ok` false: Cancel).
    void printThroughDialog(const std::function<void(TRPSetupForm&)>& choose, bool ok = true) {
        bool dialogSeen = false;
        whenModal([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TRPSetupForm*>(&modal);
            ASSERT_NE(dialog, nullptr);
            dialogSeen = true;
            choose(*dialog);
            QTest::mouseClick(ok ? dialog->bbtnOK : dialog->CancelBB, Qt::LeftButton);
        });
        QTest::mouseClick(form->SBPrint, Qt::LeftButton);
        EXPECT_TRUE(dialogSeen);
    }

    /// The queue the scheduler put `job` on.
    static std::string queueOf(const CupsJob& job) {
        const std::regex queued("\\[Job " + std::to_string(job.id) + "\\] Queued on \"([^\"]+)\"");
        const std::string log = server_->Log();
        std::smatch m;
        return std::regex_search(log, m, queued) ? m[1].str() : std::string();
    }

    std::size_t jobsBefore_ = 0;
};

/// Types `text` into `field` in place of what it holds, key by key.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

/// Clicks a radio button or check box on its indicator, as a user does: the rest of a wide
/// button's area is no part of it.
void tick(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    EXPECT_TRUE(button->isChecked()) << button->objectName().toStdString();
}

/// Pastes `text` into `field` in place of what it holds (keywords cannot be typed there).
void pasteInto(QLineEdit* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    field->setFocus();
    field->selectAll();
    // With the text X11 gives the key: the control character, which the field's filter of
    // typed characters lets through.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_V, QStringLiteral("\x16"),
                        Qt::ControlModifier);
}

TEST_F(PrintingTest, DashPPrintsEveryPageOnceOnTheDefaultQueueAndEnds) {
    // Copies asked for by the snapshot give way to the one copy of -P.
    snapshot::TSnapshotPrinterSettings threeCopies;
    threeCopies.copies = 3;
    const std::filesystem::path file = folder / "three.VFP";
    previewer_tests::writeMarkedSnapshot(file, Title, 3, threeCopies);
    // The program as a user starts it; its window has to close by itself.
    const testing_support::ProgramResult run = testing_support::runProgram(
        testing_support::FindProgram("timeout"), {"60", SNAPVIEW_PATH, file.string(), "-P"});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    const std::vector<CupsJob> jobs = newJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, Title);
    EXPECT_EQ(jobs[0].copies, 1);
    EXPECT_EQ(queueOf(jobs[0]), "Office");
    EXPECT_THAT(markedPages(jobs[0].pdf), ElementsAreArray({1, 2, 3}));
}

TEST_F(PrintingTest, DashPInTheWindowPrintsAndTheExitTimerClosesIt) {
    const QString file = markedFile("window.VFP", 3);
    start({file, "-P"});
    // Printing has returned; the timer's first tick closes the window.
    EXPECT_EQ(form->Timer_Exit.interval(), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
    EXPECT_FALSE(form->FilePreview1.Previewing());
    EXPECT_TRUE(boxes.shown.empty());

    const std::vector<CupsJob> jobs = newJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, Title);
    EXPECT_THAT(markedPages(jobs[0].pdf), ElementsAreArray({1, 2, 3}));
}

TEST_F(PrintingTest, OutputOptionsChoicesReachTheQueue) {
    struct Case {
        const char* name;
        int pages;
        const char* queue;
        std::function<void(TRPSetupForm&)> choose;
        std::vector<int> sheets;
        int copies;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"pages 2 to 3",
         3,
         "Office",
         [](TRPSetupForm& d) {
             tick(d.PagesRB);
             typeInto(d.FromED, "2");
             typeInto(d.ToED, "3");
         },
         {2, 3},
         1,
         {}},
        {"odd pages",
         5,
         "Office",
         [](TRPSetupForm& d) {
             tick(d.SelectionRB);
             pasteInto(d.SelectionED, "ODD");
         },
         {1, 3, 5},
         1,
         {}},
        {"reversed",
         5,
         "Office",
         [](TRPSetupForm& d) {
             tick(d.SelectionRB);
             pasteInto(d.SelectionED, "1-5,R");
         },
         {5, 4, 3, 2, 1},
         1,
         {}},
        // The spooler makes the copies, each a whole set.
        {"three collated copies",
         2,
         "Office",
         [](TRPSetupForm& d) {
             typeInto(d.CopiesED, "3");
             tick(d.CollateCK);
         },
         {1, 2, 1, 2, 1, 2},
         3,
         {"Collate"}},
        {"duplex",
         3,
         "Twosided",
         [](TRPSetupForm& d) { tick(d.DuplexCK); },
         {1, 2, 3},
         1,
         {"sides=two-sided-long-edge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobsBefore_ = server_->Jobs().size();
        ASSERT_TRUE(preview::SharedPrinterDevice().SelectPrinterByName(c.queue, true));
        start({markedFile(std::string(c.name) + ".VFP", c.pages)});

        printThroughDialog([&](TRPSetupForm& dialog) {
            EXPECT_EQ(dialog.PrinterLabel->text().toStdString(), c.queue);
            EXPECT_EQ(dialog.ToED->text(), QString::number(c.pages));
            c.choose(dialog);
        });
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;

        const std::vector<CupsJob> jobs = newJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].title, Title);
        EXPECT_EQ(jobs[0].copies, c.copies);
        EXPECT_EQ(queueOf(jobs[0]), c.queue);
        EXPECT_THAT(markedPages(jobs[0].pdf), ElementsAreArray(c.sheets));
        for (const std::string& option : c.options) {
            EXPECT_THAT(jobs[0].options, ::testing::ContainsRegex("(^| )" + option + "( |$)"));
        }
        form->close();
    }
}

TEST_F(PrintingTest, ChoicesThatPrintNothingOrFailMidwayLeaveTheQueueEmpty) {
    struct Case {
        const char* name;
        std::function<void(TRPSetupForm&)> choose;
        /// Sheets of the one job, or no job when empty.
        std::vector<int> sheets;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        // A job begun and ended without a sheet never reaches the queue.
        {"from 3 to 2",
         [](TRPSetupForm& d) {
             tick(d.PagesRB);
             typeInto(d.FromED, "3");
             typeInto(d.ToED, "2");
         },
         {},
         {}},
        // Page 1 is drawn before the bad item is reached at page 2; the failure drops it.
        {"bad item",
         [](TRPSetupForm& d) {
             tick(d.SelectionRB);
             pasteInto(d.SelectionED, "1,X");
         },
         {},
         {"'X' is not a valid integer value."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobsBefore_ = server_->Jobs().size();
        boxes.shown.clear();
        start({markedFile(std::string(c.name) + ".VFP", 3)});
        printThroughDialog(c.choose);
        EXPECT_EQ(shownTexts(), c.texts);
        const std::vector<CupsJob> jobs = newJobs();
        if (c.sheets.empty()) {
            EXPECT_TRUE(jobs.empty());
        } else {
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_THAT(markedPages(jobs[0].pdf), ElementsAreArray(c.sheets));
        }
        // The window is ready for the next job.
        EXPECT_FALSE(form->FilePrinter1.Printing());
        form->close();
    }
}

TEST_F(PrintingTest, APageThatFailsLeavesNothingInTheQueueAndShowsTheFailure) {
    struct Case {
        const char* name;
        int pages;
        /// Starts the window on `file` and outputs the document.
        std::function<void(const QString& file)> output;
    };
    const auto printWithOK = [this](const QString& file) {
        start({file});
        printThroughDialog([](TRPSetupForm&) {});
    };
    const Case cases[] = {
        {"Print, then OK", 3, printWithOK},
        {"Print, then OK, with the progress window", 6, printWithOK},
        {"-P", 3,
         [this](const QString& file) {
             start({file, "-P"});
         }},
        {"Save as PDF", 3,
         [this](const QString& file) {
             start({file});
             whenModal([](QWidget& save) { static_cast<QDialog&>(save).accept(); });
             form->Features->ActionSavePdf->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobsBefore_ = server_->Jobs().size();
        boxes.shown.clear();
        const std::filesystem::path file = folder / (std::string(c.name) + ".VFP");
        previewer_tests::writeMarkedSnapshot(file, Title, c.pages, {}, 2);
        c.output(QString::fromStdString(file.string()));

        EXPECT_EQ(shownTexts(),
                  std::vector<std::string>{std::string(snapshot::kMsgUnexpectedCode)});
        EXPECT_TRUE(newJobs().empty());
        EXPECT_TRUE(QDir(QString::fromStdString(folder.path().string()))
                        .entryList({QStringLiteral("*.pdf*")}, QDir::Files)
                        .isEmpty());
        // The window stays open, ready for the next job.
        EXPECT_FALSE(form->Timer_Exit.isActive());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->FilePrinter1.Printing());
        EXPECT_EQ(form->PrintProgress.Window(), nullptr);
        form->close();
    }
}

TEST_F(PrintingTest, SetupOpensAPrinterDialogThatConfirmsWithOK) {
    start({markedFile("setup.VFP", 2)});
    QStringList confirmTexts;
    printThroughDialog(
        [&](TRPSetupForm& options) {
            whenModal([&](QWidget& setup) {
                for (const QDialogButtonBox* buttons : setup.findChildren<QDialogButtonBox*>()) {
                    if (const QPushButton* confirm = buttons->button(QDialogButtonBox::Ok)) {
                        confirmTexts << confirm->text();
                    }
                }
                static_cast<QDialog&>(setup).reject();
            });
            QTest::mouseClick(options.SetupBB, Qt::LeftButton);
        },
        false);
    EXPECT_EQ(confirmTexts, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(newJobs().empty());
}

TEST_F(PrintingTest, LongJobsShowTheirProgressAndCancelLeavesTheQueueEmpty) {
    struct Case {
        const char* name;
        int pages;
        /// The page at which Cancel is pressed; 0: never.
        int cancelAt;
        /// The progress window's texts; none when it never shows.
        int pagesShown;
        std::vector<int> sheets;
    };
    const Case cases[] = {
        {"a few pages: no progress window", 3, 0, 0, {1, 2, 3}},
        {"six pages to the end", 6, 0, 6, {1, 2, 3, 4, 5, 6}},
        {"six pages cancelled at the third", 6, 3, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jobsBefore_ = server_->Jobs().size();
        start({markedFile(std::string(c.name) + ".VFP", c.pages)});

        // Runs whenever the window handles its messages, so also between the pages of a job.
        QStringList texts;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QProgressDialog* progress = form->PrintProgress.Window();
            if (!progress || !progress->isVisible() ||
                (!texts.isEmpty() && texts.back() == progress->labelText())) {
                return;
            }
            texts << progress->labelText();
            if (texts.back() ==
                QStringLiteral("Printing page %1 of %2").arg(c.cancelAt).arg(c.pages)) {
                auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("CancelPrinting"));
                ASSERT_NE(cancel, nullptr);
                EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        watch.start();
        printThroughDialog([](TRPSetupForm&) {});
        watch.stop();

        QStringList expected;
        for (int k = 1; k <= c.pagesShown; ++k) {
            expected << QStringLiteral("Printing page %1 of %2").arg(k).arg(c.pages);
        }
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(form->PrintProgress.Window(), nullptr);
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
        EXPECT_FALSE(form->FilePrinter1.Printing());

        const std::vector<CupsJob> jobs = newJobs();
        if (c.sheets.empty()) {
            EXPECT_TRUE(jobs.empty());
        } else {
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_THAT(markedPages(jobs[0].pdf), ElementsAreArray(c.sheets));
        }
        form->close();
    }
}

TEST_F(PrintingTest, TheWindowPrintsAgainWithTheChoicesItRemembers) {
    // The built-in printout, from the stream the window holds: each job reads it from the start.
    start();
    const snapshot::TSnapshotHeader header = form->FilePreview1.SnapshotHeader();
    ASSERT_GT(header.pageCount, 0);
    printThroughDialog([](TRPSetupForm& d) { typeInto(d.CopiesED, "2"); });
    printThroughDialog([](TRPSetupForm& d) {
        EXPECT_EQ(d.CopiesED->text(), QStringLiteral("2"));
        typeInto(d.CopiesED, "1");
    });
    // Cancel prints nothing.
    printThroughDialog([](TRPSetupForm&) {}, false);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;

    const std::vector<CupsJob> jobs = newJobs();
    ASSERT_EQ(jobs.size(), 2u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[i].title, header.Title);
        EXPECT_EQ(jobs[i].copies, i == 0 ? 2 : 1);
        EXPECT_EQ(testing_support::PdfPageCount(jobs[i].pdf), header.pageCount * jobs[i].copies);
    }
}

} // namespace
