/*
 * Adds the viewer's commands to the form: the page menu and its shortcuts, recent files, options,
 * thumbnails, find and saving as PDF. The constructor rearranges the form's layout and makes each
 * command as a QAction; menuActions_ keeps the menu's entries in order, and ShowPageMenu builds a
 * fresh menu from it each time. Commands that have a button click it, the others call the form or
 * the methods here, which check for a document themselves. The preview's page change handler is
 * wrapped so that the find bar and the thumbnails follow the page, and the destructor puts the
 * former handler back.
 */
#include "previewer/ViewerFeatures.h"

#include "platform/core/Errors.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/EventHandler.h"
#include "preview/PdfExport.h"
#include "preview/PdfParts.h"
#include "previewer/FindBar.h"
#include "previewer/FindHitList.h"
#include "previewer/Mtprev.h"
#include "previewer/PageScroller.h"
#include "previewer/ThumbnailPanel.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <optional>
#include <thread>

namespace previewer {

// Gives the source that others reopen for themselves, apart from the preview's own player. It is
// empty when nothing is previewed or the built-in printout is missing, so callers have to test
// empty().
TDocumentSource DocumentOf(const TForm_MTPrev& form) {
    if (!form.FilePreview1.Previewing()) {
        return {};
    }
    if (form.FilePreview1.StreamMode() == snapshot::smUser) {
        return form.DefaultPrintout ? TDocumentSource::Memory(form.DefaultPrintout->bytes())
                                    : TDocumentSource();
    }
    return TDocumentSource::File(form.FilePreview1.FileName());
}

QString ProposedPdfName(const TForm_MTPrev& form) {
    const std::string& name = form.FilePreview1.FileName();
    if (form.FilePreview1.StreamMode() == snapshot::smUser || name.empty()) {
        // The built-in printout has no file of its own.
        return QDir::home().filePath(QStringLiteral("Printout.pdf"));
    }
    // Only the last suffix is replaced: report.v2.dat proposes report.v2.pdf, in the document's
    // own folder.
    const QFileInfo file(QString::fromStdString(name));
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(".pdf"));
}

/// Ctrl+C in one of the window's fields copies the field's selected text as a field does;
/// without a selection it is the window's Copy Page.
class TViewerFeatures::TCopyKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt asks the focused widget with this event before it tries shortcuts; a widget that
        // accepts it gets the key as ordinary input.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* field = qobject_cast<QLineEdit*>(watched);
            auto* key = static_cast<QKeyEvent*>(event);
            if (field != nullptr && !field->hasSelectedText() && key->matches(QKeySequence::Copy)) {
                // Not taken by the field: the window's shortcut gets the key.
                event->ignore();
                // Stops the event here, since the field would accept Copy even with nothing
                // selected and the window's shortcut would never run.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The order matters in places: the panels come before the commands that use them, the options
// before OptionAction looks one up, and the calls that fill menuActions_ set the order of the page
// menu.
TViewerFeatures::TViewerFeatures(TForm_MTPrev& form)
    : form_(form) {
    // The page area: the thumbnail panel (hidden) left of the scroll box, the find bar's list
    // of hits (hidden) right of it, the find bar (hidden) below them.
    if (auto* column = qobject_cast<QVBoxLayout*>(form.layout())) {
        auto* area = new QWidget(&form);
        area->setObjectName(QStringLiteral("PageArea"));
        auto* row = new QHBoxLayout(area);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // replaceWidget hands back the layout item that held the scroll box, and the caller owns
        // it. Only that item is deleted; the scroll box itself lives on and moves into the new row
        // below.
        delete column->replaceWidget(form.ScrollBox1, area);
        Thumbnails = new TThumbnailPanel(area);
        row->addWidget(Thumbnails);
        // The stretch of 1 gives the scroll box all the width that the side panels leave.
        row->addWidget(form.ScrollBox1, 1);
        FindBar = new TFindBar(form, &form);
        FindBar->setHitList(new TFindHitList(area));
        row->addWidget(FindBar->hitList());
        column->addWidget(FindBar);
    } else {
        // Without a vertical box layout the panels still exist, though in no layout, so the rest
        // of the class can use both pointers unchecked.
        Thumbnails = new TThumbnailPanel(&form);
        FindBar = new TFindBar(form, &form);
        FindBar->setHitList(new TFindHitList(&form));
    }
    Thumbnails->OnPageClicked = [this](int n) {
        if (documentReady()) {
            form_.FilePreview1.ShowPage(static_cast<std::uint16_t>(n));
        }
    };

    // One dialog serves every save; SavePdfClick sets its folder and file name anew each time. The
    // default suffix is added when the typed name has none.
    SavePdfDialog = new QFileDialog(&form);
    SavePdfDialog->setObjectName(QStringLiteral("SavePdfDialog"));
    SavePdfDialog->setWindowTitle(QStringLiteral("Save as PDF"));
    SavePdfDialog->setAcceptMode(QFileDialog::AcceptSave);
    SavePdfDialog->setFileMode(QFileDialog::AnyFile);
    SavePdfDialog->setDefaultSuffix(QStringLiteral("pdf"));
    SavePdfDialog->setNameFilter(QStringLiteral("PDF Document (*.pdf)"));
    SavePdfDialog->setOption(QFileDialog::DontUseNativeDialog);

    // The fits and Print do what their buttons do, by clicking them.
    const auto click = [](QToolButton* button) {
        return [button] {
            // Looked up when the command runs, not when it is made, so a shortcut respects the
            // button's state at that moment.
            if (button->isEnabled()) {
                button->click();
            }
        };
    };
    ActionOpen = command("ActionOpen", "Open\u2026", {QKeySequence(Qt::CTRL | Qt::Key_O)}, true,
                         click(form.SpeedButton1));
    RecentMenu = new QMenu(QStringLiteral("Recent Files"), &form);
    RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    // The list is built at the moment of opening, so it shows the files as they stand then,
    // whether it opens from the button or from the page menu.
    QObject::connect(RecentMenu, &QMenu::aboutToShow, &form, [this] { fillRecentMenu(); });
    menuActions_.push_back(RecentMenu->menuAction());
    form.SpeedButton1->setMenu(RecentMenu);
    // The button's main part still opens a document; only its arrow shows the recent files.
    form.SpeedButton1->setPopupMode(QToolButton::MenuButtonPopup);
    menuSeparator();

    // Zoom In and Zoom Out, from their keys or the menu, take the button's step around the
    // pointer, as the wheel does.
    ActionZoomIn =
        command("ActionZoomIn", "Zoom In",
                {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                true, [this] { form_.PageScroller->zoomAroundPointer(true); });
    ActionZoomOut = command("ActionZoomOut", "Zoom Out", {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
                            true, [this] { form_.PageScroller->zoomAroundPointer(false); });
    ActionPageWidth =
        command("ActionPageWidth", "Page Width", {}, true, click(form.SBZoomPageWidth));
    ActionWholePage = command("ActionWholePage", "Whole Page", {}, true, click(form.SBZoomPage));
    // The window takes these keys itself (so that a focused button or field keeps them): the
    // entries only show them.
    ActionNextScreen =
        command("ActionNextScreen", "Next Screen", {}, true, [this] { form_.ScrollScreen(true); });
    // Only the entry's text changes: command() got no shortcuts for it, so the action does not
    // compete for the key.
    showKeys(*ActionNextScreen, {QKeySequence(Qt::Key_Space)});
    ActionPreviousScreen = command("ActionPreviousScreen", "Previous Screen", {}, true,
                                   [this] { form_.ScrollScreen(false); });
    showKeys(*ActionPreviousScreen,
             {QKeySequence(Qt::SHIFT | Qt::Key_Space), QKeySequence(Qt::Key_Backspace)});
    menuSeparator();

    ActionFind = command("ActionFind", "Find\u2026", {QKeySequence(Qt::CTRL | Qt::Key_F)}, true,
                         [this] { FindClick(); });
    ActionThumbnails = command("ActionThumbnails", "Thumbnails", {QKeySequence(Qt::Key_F4)}, true,
                               [this] { ThumbnailsClick(); });
    ActionThumbnails->setCheckable(true);
    ActionSavePdf =
        command("ActionSavePdf", "Save as PDF\u2026",
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, true, [this] { SavePdfClick(); });
    ActionCopyPage = command("ActionCopyPage", "Copy Page", {QKeySequence(QKeySequence::Copy)},
                             true, [this] { CopyPageClick(); });
    menuSeparator();
    ActionPrint = command("ActionPrint", "Print\u2026", {QKeySequence(Qt::CTRL | Qt::Key_P)}, true,
                          click(form.SBPrint));
    menuSeparator();
    addOptions();
    // Found by its key, not its position, so the table of options can be reordered. It would be
    // null if the table had no such key.
    ActionContinuousPages = OptionAction(kContinuousPagesKey);
    menuSeparator();
    ActionDone = command("ActionDone", "Done",
                         {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)},
                         true, click(form.SB_ALDone));
    // The commands from here on are left out of the menu; their actions exist for the shortcuts
    // alone.
    ActionPageMenu = command("ActionPageMenu", "Page Menu",
                             {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)},
                             false, [this] { ShowPageMenu(PageMenuPoint()); });
    ActionFindNext = command("ActionFindNext", "Find Next", {QKeySequence(Qt::Key_F3)}, false,
                             [this] { FindBar->findNext(); });
    ActionFindPrevious =
        command("ActionFindPrevious", "Find Previous", {QKeySequence(Qt::SHIFT | Qt::Key_F3)},
                false, [this] { FindBar->findPrevious(); });
    ActionFindEscape = command("ActionFindEscape", "Close Find", {QKeySequence(Qt::Key_Escape)},
                               false, [this] { FindBar->escape(); });

    // One filter serves all three fields and is owned by the form.
    copyKeys_ = new TCopyKeyFilter(&form);
    form.ZoomEdit->installEventFilter(copyKeys_);
    form.PageEdit->installEventFilter(copyKeys_);
    FindBar->FindEdit->installEventFilter(copyKeys_);

    form.ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the scroll box's coordinates, which is what ShowPageMenu expects.
    QObject::connect(form.ScrollBox1, &QWidget::customContextMenuRequested, &form,
                     [this](const QPoint& at) { ShowPageMenu(at); });

    // The handler already set is kept and called first, so whoever installed it still hears of
    // each page before the find bar and the thumbnails do.
    previousPageChange_ = form.FilePreview1.OnPageChange;
    form.FilePreview1.OnPageChange = [this](preview::TFilePreview& sender) {
        if (previousPageChange_) {
            previousPageChange_(sender);
        }
        pageShown();
    };
}

TViewerFeatures::~TViewerFeatures() {
    // The installed handler captures this object and must not outlive it.
    form_.FilePreview1.OnPageChange = previousPageChange_;
}

// Makes an action owned by the form. A shortcut works only once its action is added to a widget,
// hence addAction; an action without shortcuts is reached through the menu alone. With inMenu the
// entry goes to the end of menuActions_, so the order of the calls is the order of the menu.
QAction* TViewerFeatures::command(const char* name, const char* text,
                                  const QList<QKeySequence>& shortcuts, bool inMenu,
                                  std::function<void()> action) {
    auto* a = new QAction(QString::fromUtf8(text), &form_);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcuts.isEmpty()) {
        a->setShortcuts(shortcuts);
        a->setShortcutContext(Qt::WindowShortcut);
        form_.addAction(a);
    }
    // A menu shows only the first of several shortcuts by itself, so the full list is written into
    // the text.
    if (shortcuts.size() > 1) {
        showKeys(*a, shortcuts);
    }
    QObject::connect(a, &QAction::triggered, &form_,
                     [action = std::move(action)] { platform::runEventHandler(action); });
    if (inMenu) {
        menuActions_.push_back(a);
    }
    return a;
}

// Appends to the present text, so call it once per entry. With Ctrl+Plus and Ctrl+Equal, "Zoom In"
// becomes "Zoom In", a tab, then "Ctrl++, Ctrl+=" where the platform writes its keys that way.
void TViewerFeatures::showKeys(QAction& entry, const QList<QKeySequence>& keys) {
    QStringList shown;
    for (const QKeySequence& key : keys) {
        shown << key.toString(QKeySequence::NativeText);
    }
    // A menu shows the text after a tab in place of the entry's first key.
    entry.setText(entry.text() + u'\t' + shown.join(QStringLiteral(", ")));
}

void TViewerFeatures::menuSeparator() {
    // A null entry stands for a separator, which ShowPageMenu puts in its place.
    menuActions_.push_back(nullptr);
}

// Fills OptionActions in step with kOptionEntries, one action per entry in the same order.
// OptionAction and updateEnabled rely on equal positions in both.
void TViewerFeatures::addOptions() {
    for (const TOptionEntry& entry : kOptionEntries) {
        const QString key = QString::fromLatin1(entry.key);
        auto* a = new QAction(QString::fromUtf8(entry.caption), &form_);
        a->setObjectName(QStringLiteral("Option") + key);
        a->setCheckable(true);
        a->setChecked(form_.Settings->option(key));
        // Uses triggered rather than toggled: it comes from the user's choice and not from
        // setChecked, so setting the mark back below does not store the option again.
        QObject::connect(a, &QAction::triggered, &form_, [this, key, a](bool on) {
            platform::runEventHandler([this, &key, on] { form_.Settings->setOption(key, on); });
            // An option that could not be written stays as it was (its error has been shown).
            a->setChecked(form_.Settings->option(key));
        });
        OptionActions.push_back(a);
        menuActions_.push_back(a);
    }
}

QAction* TViewerFeatures::OptionAction(const char* key) const {
    for (std::size_t i = 0; i < OptionActions.size(); ++i) {
        // Compares the characters, as equal keys need not share one address.
        if (std::strcmp(kOptionEntries[i].key, key) == 0) {
            return OptionActions[i];
        }
    }
    return nullptr;
}

// Runs each time the menu is about to open and starts from an empty one, so entries do not pile
// up.
void TViewerFeatures::fillRecentMenu() {
    RecentMenu->clear();
    try {
        form_.Settings->dropMissingRecentFiles();
    } catch (const platform::Exception&) {
        // Dropped for this menu all the same; the file keeps them until it can be written.
    }
    const QStringList& files = form_.Settings->recentFiles();
    const QFontMetrics metrics(RecentMenu->font());
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Each entry keeps its own copy of the path, because the list may change after the menu is
        // filled.
        const QString path = files[i];
        // Numbered for the keyboard; "&" in a name is no mnemonic.
        const QString shown =
            metrics.elidedText(path, Qt::ElideMiddle, 60 * metrics.averageCharWidth());
        // The digits run 1 to 9, then 0 for the tenth file, and start over at 1 for the eleventh.
        // The name is put in last, so a "%1" inside a path is not taken for a placeholder.
        QAction* a =
            RecentMenu->addAction(QStringLiteral("&%1 %2")
                                      .arg((i + 1) % 10)
                                      .arg(QString(shown).replace(u'&', QStringLiteral("&&"))));
        a->setToolTip(path);
        QObject::connect(a, &QAction::triggered, &form_, [this, path] {
            platform::runEventHandler([this, &path] { form_.OpenDocument(path); });
        });
    }
    if (files.isEmpty()) {
        // A disabled entry explains the empty list; Clear below is disabled for the same case.
        RecentMenu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
    }
    RecentMenu->addSeparator();
    QAction* clear = RecentMenu->addAction(QStringLiteral("Clear Recent Files"));
    clear->setObjectName(QStringLiteral("ActionClearRecent"));
    clear->setEnabled(!files.isEmpty());
    QObject::connect(clear, &QAction::triggered, &form_, [this] {
        platform::runEventHandler([this] { form_.Settings->clearRecentFiles(); });
    });
}

// Finds where the menu opens when a key asks for it: the middle of the visible part of the page.
// In a viewport of 800 by 600 with a page of 600 by 900 at (100, -200), the visible part spans 100
// to 699 across and 0 to 599 down, so the point is (399, 299). With no page in sight it is the
// middle of the viewport.
QPoint TViewerFeatures::PageMenuPoint() const {
    const QWidget* view = form_.ScrollBox1->viewport();
    QRect visible = view->rect();
    if (const QWidget* picture = form_.FilePreview1.Picture(); picture && picture->isVisible()) {
        const QRect page(picture->mapTo(view, QPoint(0, 0)), picture->size());
        if (page.intersects(visible)) {
            visible &= page;
        }
    }
    // Converted from the viewport to the scroll box around it, the coordinates ShowPageMenu takes.
    return view->mapTo(form_.ScrollBox1, visible.center());
}

bool TViewerFeatures::documentReady() const {
    return form_.DocumentShown && form_.FilePreview1.Previewing();
}

void TViewerFeatures::DocumentOpened() {
    FindBar->documentOpened();
    // The thumbnails get their rows before a page is marked, since markPage ignores a page that
    // has no row.
    Thumbnails->setDocument(DocumentOf(form_), form_.FilePreview1.SnapshotHeader().pageCount);
    Thumbnails->markPage(form_.FilePreview1.PagePosition().pageNumber);
}

void TViewerFeatures::pageShown() {
    // Called while the preview shows a page: nothing here may stop it from drawing the page.
    try {
        FindBar->pageShown();
    } catch (const std::exception&) {
        FindBar->closeBar();
    }
    // A hidden panel is left alone; ThumbnailsClick marks the current page when it shows the
    // panel.
    if (Thumbnails->isVisible()) {
        Thumbnails->markPage(form_.FilePreview1.PagePosition().pageNumber);
    }
}

void TViewerFeatures::FindClick() {
    FindBar->open();
}

void TViewerFeatures::ThumbnailsClick() {
    const bool show = !Thumbnails->isVisible();
    Thumbnails->setVisible(show);
    // Follows the panel's real state. A checkable action has already flipped its own mark when
    // triggered, which could otherwise drift from what is shown.
    ActionThumbnails->setChecked(show);
    if (show && documentReady()) {
        Thumbnails->markPage(form_.FilePreview1.PagePosition().pageNumber);
    }
}

void TViewerFeatures::CopyPageClick() {
    if (!documentReady() || form_.FilePreview1.PageBitmap().isNull()) {
        return;
    }
    // The clipboard gets the preview's own bitmap, not a page drawn anew for it.
    QGuiApplication::clipboard()->setImage(form_.FilePreview1.PageBitmap());
}

void TViewerFeatures::SavePdfClick() {
    if (!documentReady()) {
        return;
    }
    const QFileInfo proposed(ProposedPdfName(form_));
    SavePdfDialog->setDirectory(proposed.dir());
    SavePdfDialog->selectFile(proposed.fileName());
    if (SavePdfDialog->exec() != QDialog::Accepted || SavePdfDialog->selectedFiles().isEmpty()) {
        return;
    }
    SavePdf(SavePdfDialog->selectedFiles().front());
}

// Plays the document through separate players, so the page on display is not disturbed. The page
// work is measured first, then one player writes the file or, if PdfPartsFor gives more than one
// part, several workers do. True only when the PDF was written; no document, an input that cannot
// be measured, a cancel and a failed write all give false.
bool TViewerFeatures::SavePdf(const QString& path) {
    const TDocumentSource source = DocumentOf(form_);
    if (source.empty()) {
        return false;
    }
    std::unique_ptr<platform::TMemoryStream> stream; // outlives the player that reads it
    preview::TPdfPlayback player;
    stream = source.attach(player);
    const int pages = form_.FilePreview1.SnapshotHeader().pageCount;
    std::unique_ptr<QProgressDialog> dialog;
    // Documents of up to kSaveProgressPages pages are saved without a dialog, so they offer no
    // Cancel.
    if (pages > kSaveProgressPages) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("Saving as PDF"),
                                                   QStringLiteral("Cancel"), 0, pages, &form_);
        dialog->setObjectName(QStringLiteral("SavePdfProgress"));
        dialog->setWindowTitle(QStringLiteral("Save as PDF"));
        dialog->setWindowModality(Qt::WindowModal);
        // Shows the dialog without Qt's usual waiting time.
        dialog->setMinimumDuration(0);
        // Otherwise the dialog would reset and close itself on reaching its maximum, while the
        // save may still be busy.
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
    }
    const platform::TBusyCursor busy;
    // Returns false to ask the writer to stop. Without a dialog it always lets the work go on.
    const preview::TPdfProgress progress = [&dialog](int done, int total) {
        if (!dialog) {
            return true;
        }
        dialog->setMaximum(total);
        // done counts finished pages, so the page in work is one more: 0 of 120 reads "Saving page
        // 1 of 120". At 120 the minimum keeps it from reading 121.
        dialog->setLabelText(
            QStringLiteral("Saving page %1 of %2").arg(std::min(done + 1, total)).arg(total));
        // A window-modal progress dialog lets the window's messages run here.
        dialog->setValue(done);
        return !dialog->wasCanceled();
    };
    // Every page, in order: the range is wider than any document.
    const snapshot::TPageSelection all(1, 65535, "");
    // Declared outside the block so that the result survives while the input used for measuring is
    // closed before any writing starts.
    std::optional<preview::TPdfWork> work;
    {
        snapshot::TSnapshotInput input;
        const std::unique_ptr<platform::TMemoryStream> builtin = source.attach(input);
        work = preview::MeasurePdfWork(input, all);
    }
    if (!work) {
        return false; // the input's error box has been shown
    }
    // hardware_concurrency may return 0 when the number is unknown, and that 0 is passed on as it
    // is.
    const int parts =
        preview::PdfPartsFor(*work, static_cast<int>(std::thread::hardware_concurrency()));
    if (parts > 1) {
        // A long document is written in parts on several workers; this thread keeps the
        // progress dialog going meanwhile.
        const auto open = [&source](preview::TPdfPlayback& worker) {
            // Each worker reads through a stream of its own, so the workers share no reading
            // position. The player gets only a plain pointer; the returned owner has to be kept
            // for as long as that worker plays.
            std::unique_ptr<platform::TStream> own = source.openStream();
            worker.SetStreamMode(snapshot::smUser);
            worker.AttachStream(own.get());
            return own;
        };
        // The call stays within this function until the parts are done, so open and progress may
        // refer to its local variables.
        return preview::WritePdfInParts(open, path.toStdString(), all, work->pages, parts,
                                        "Snapview", progress) == preview::TPdfResult::prWritten;
    }
    const preview::TPdfResult result =
        preview::WritePdf(player, path.toStdString(), all, "Snapview", progress);
    return result == preview::TPdfResult::prWritten;
}

// Brings the entries up to date just before the menu shows. Zoom, fit and print copy the state of
// their buttons; the commands without a button depend on whether a document is ready.
void TViewerFeatures::updateEnabled() {
    const bool ready = documentReady();
    ActionZoomIn->setEnabled(form_.SBZoomIn->isEnabled());
    ActionZoomOut->setEnabled(form_.SBZoomOut->isEnabled());
    ActionPageWidth->setEnabled(form_.SBZoomPageWidth->isEnabled());
    ActionWholePage->setEnabled(form_.SBZoomPage->isEnabled());
    ActionPrint->setEnabled(form_.SBPrint->isEnabled());
    ActionFind->setEnabled(ready);
    ActionSavePdf->setEnabled(ready);
    ActionCopyPage->setEnabled(ready);
    ActionThumbnails->setChecked(Thumbnails->isVisible());
    ActionNextScreen->setEnabled(ready);
    ActionPreviousScreen->setEnabled(ready);
    for (std::size_t i = 0; i < OptionActions.size(); ++i) {
        // Read again from the settings, as an option may have changed by other means than its
        // entry.
        OptionActions[i]->setChecked(
            form_.Settings->option(QString::fromLatin1(kOptionEntries[i].key)));
    }
}

void TViewerFeatures::ShowPageMenu(QPoint at) {
    updateEnabled();
    // The menu is temporary but its entries are not: they belong to the form, so they survive the
    // menu and can be added to the next one.
    QMenu menu(&form_);
    menu.setObjectName(QStringLiteral("PageMenu"));
    for (QAction* a : menuActions_) {
        if (a == nullptr) {
            menu.addSeparator();
        } else {
            menu.addAction(a);
        }
    }
    // Returns only when the menu has closed, so the disabled states set above last just while it
    // is open.
    menu.exec(form_.ScrollBox1->mapToGlobal(at));
    // The shortcuts work whatever the menu showed.
    for (QAction* a :
         {ActionFind, ActionSavePdf, ActionCopyPage, ActionZoomIn, ActionZoomOut, ActionPageWidth,
          ActionWholePage, ActionPrint, ActionNextScreen, ActionPreviousScreen}) {
        // Qt does not fire the shortcut of a disabled action, and nothing would enable it again
        // until the menu next opened. The commands check for themselves instead, as with
        // documentReady() or the button's state.
        a->setEnabled(true);
    }
}

} // namespace previewer
