// Snapview's one window: a tool bar, an information bar with the file name, zoom and page
// fields, and the scroll box in which the preview control shows a page of the snapshot.
//
// The window picks the document (the command line, the Open button or the built-in printout),
// keeps the zoom and page fields in step with the preview, scrolls the page from the keyboard,
// prints through the Output Options dialog, and with "-P" prints at once and closes.
//
// The components are public, under the names the window's layout gives them, so that tests can
// drive the handlers and read their effects back (tests run the window offscreen).
#pragma once

// RPreview.h holds QPointers to these and needs their full types.
#include "platform/core/Stream.h"
#include "preview/PrintProgressDialog.h"
#include "preview/RPSetFrm.h"
#include "preview/RPreview.h"
#include "preview/ReportPrinter.h"
#include "preview/ReportSystem.h"
#include "preview/SharedPrinter.h"

#include <QFileDialog>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace previewer {

class TContinuousView;
class TFileDrop;
class TPageScroller;
class TScreenScale;
class TViewerFeatures;
class TViewerSettings;

/// The fit the zoom follows, when it was set by one.
enum class TZoomFit { zfNone, zfPageWidth, zfWholePage };

using preview::TFilePreview;
using preview::TReportPrinter;
using preview::TReportSystem;
using preview::TRPSetupForm;

/// The version shown in the caption.
inline constexpr const char* kVersionText = "3.0";
/// How long FormShow waits for the window to appear on screen before it runs anyway.
inline constexpr int kFormShowFallbackMs = 1000;
/// The caption before the window is shown; at show time the version is added.
inline constexpr const char* kBaseCaption = "VALMOR File Previewer";
inline constexpr const char* kOpenFilter = "Valmor File Preview (*.VFP *.VPZ)";

class TForm_MTPrev : public QWidget {
public:
    /// `arguments` are the command-line arguments after the program name. Runs FormCreate.
    explicit TForm_MTPrev(QStringList arguments, QWidget* parent = nullptr);
    ~TForm_MTPrev() override;
    TForm_MTPrev(const TForm_MTPrev&) = delete;
    TForm_MTPrev& operator=(const TForm_MTPrev&) = delete;

    // Tool bar.
    QFrame* Panel3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SBZoomIn = nullptr;
    QToolButton* SBZoomOut = nullptr;
    QToolButton* SBZoomPageWidth = nullptr;
    QToolButton* SBZoomPage = nullptr;
    QToolButton* SBPrevPage = nullptr;
    QToolButton* SBNextPage = nullptr;
    QToolButton* SBPrint = nullptr;
    QToolButton* SB_ALDone = nullptr;

    // Information bar.
    QFrame* Panel2 = nullptr;
    QLabel* Label_FileName = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* ZoomEdit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* PageEdit = nullptr;
    QLabel* PageLabel = nullptr;

    QScrollArea* ScrollBox1 = nullptr;
    /// The wheel and the zoom keys over the page.
    TPageScroller* PageScroller = nullptr;
    /// Snapshots and packages dropped on the window.
    TFileDrop* FileDrop = nullptr;
    /// The font and the page for the scale of the window's screen.
    TScreenScale* ScreenScale = nullptr;
    /// The pages one below the other, over the scroll box while continuous pages are on.
    TContinuousView* ContinuousView = nullptr;

    // Components without a place on screen.
    TFilePreview FilePreview1;
    /// The program's one printer, as the dialog and the print job reach it.
    preview::TRPSharedPrinter Printer;
    TReportPrinter FilePrinter1;
    /// How FilePrinter1's jobs go, with their Cancel button.
    preview::TPrintProgressDialog PrintProgress{this};
    TReportSystem ReportSystem1;
    QFileDialog* OpenDialog1 = nullptr;
    QTimer Timer_Exit;

    /// The built-in printout, while it may still be the document on display.
    std::unique_ptr<platform::TMemoryStream> DefaultPrintout;
    /// Whether a preview has been begun on a document.
    bool DocumentShown = false;

    /// The options, recent files and remembered places, kept in the user's settings file.
    std::unique_ptr<TViewerSettings> Settings;
    /// Find, thumbnails, Save as PDF, Copy Page and the page's context menu.
    std::unique_ptr<TViewerFeatures> Features;

    void FormCreate();
    void FormShow();
    void FormClose();

    void SpeedButton1Click();
    /// Makes `path` the document, as Open does with the file chosen in its dialog.
    void OpenDocument(const QString& path);
    void SBPrintClick();
    void SB_ALDoneClick();
    void Timer_ExitTimer();

    void ZoomEditExit();
    void PageEditExit();
    /// The scrolling keys of the window and both fields; gives whether the key was handled.
    bool ZoomEditKeyDown(const QKeyEvent& key);

    void FilePreview1ZoomChange();
    void FilePreview1PageChange();

    /// Enables the information bar and the seven buttons that need a document.
    void EnableControls();
    /// Zooms to `fit` and keeps following it on resizes while the option asks for that.
    void ZoomToFit(TZoomFit fit);
    /// The fit the zoom was last set to; none once the zoom is set otherwise.
    TZoomFit ZoomFit() const { return zoomFit_; }
    /// The file the user opened (a package, not the snapshot expanded from it), absolute;
    /// empty while the built-in printout or nothing is shown.
    const QString& DocumentPath() const { return documentPath_; }
    /// Scrolls the page by a screen, going on to the next (or previous) page at its end.
    void ScrollScreen(bool down);
    /// Gives the keyboard to the page: the window itself takes the focus from any field, so
    /// that its own keys (scrolling, Copy Page, the zoom keys) act on the page.
    void FocusPage();
    /// Continuous pages on or off (off as the window starts).
    void setContinuousPages(bool on);
    bool ContinuousPages() const;
    /// What scrolls the pages now: the continuous view while it is on, else the scroll box.
    QAbstractScrollArea& PageView() const;
    /// What a mark on page n is placed in, in the page bitmap's coordinates: the continuous
    /// view's layer over that page, else the preview's picture of the shown page.
    QWidget* PagePicture(int page) const;

    /// Whether FormShow has run (it follows the window's first appearance on screen).
    bool FormShown() const { return formShowRun_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createToolBar();
    void createInformationBar();
    /// Names the snapshot `path` (a package is expanded first) as the preview's file. False
    /// when the package could not be expanded (its message has been shown).
    bool nameDocument(const QString& path);
    /// BeginPreview; whether the preview runs afterwards.
    bool beginPreview();
    void releaseDefaultPrintout();
    /// The document at `path` has been begun: it heads the recent files.
    void documentBegun(const QString& path);
    /// Keeps the page and zoom of the document on display for its next opening, when the
    /// option asks for that.
    void rememberPlace();
    /// Shows the document on display at its remembered place; false when it has none (or the
    /// option is off).
    bool restorePlace();
    /// Sets a zoom as a place keeps it: a factor or a fit.
    void applyZoom(double zoom);

    /// Space, Shift+Space and Backspace, when the page has the keyboard; whether it was one.
    bool screenKey(const QKeyEvent& key);
    /// FormShow, once.
    void runFormShow();

    QStringList arguments_;
    bool shownOnce_ = false;
    bool formShowRun_ = false;
    bool closed_ = false;
    /// Set when the window maximizes to a fit before the window system has given it its
    /// maximized size: the first resize that follows fits the page again.
    bool refitOnResize_ = false;
    TZoomFit zoomFit_ = TZoomFit::zfNone;
    QString documentPath_;
};

} // namespace previewer
