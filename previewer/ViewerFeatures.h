// What Snapview offers beyond its tool bar, on shortcuts and on the page's context menu: the
// find bar, the thumbnail panel, Save as PDF and copying the page. The window looks as before
// until one of them is asked for.
#pragma once

#include "previewer/DocumentSource.h"
#include "previewer/ViewerSettings.h"

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QFileDialog;
class QMenu;

namespace preview {
class TFilePreview;
}

namespace previewer {

class TFindBar;
class TForm_MTPrev;
class TThumbnailPanel;

/// The document the window shows, for a run of its own; empty when none is shown.
TDocumentSource DocumentOf(const TForm_MTPrev& form);

/// The file name Save as PDF proposes: the document's name with ".pdf", in its folder.
QString ProposedPdfName(const TForm_MTPrev& form);

/// A document of more pages than this is saved with a progress dialog.
inline constexpr int kSaveProgressPages = 3;

/// An option the page menu turns on and off: its key in the settings and its entry's caption.
struct TOptionEntry {
    const char* key;
    const char* caption;
};

inline constexpr const char* kContinuousPagesCaption = "Continuous Pages";

/// The page menu's options, in the menu's order.
inline constexpr TOptionEntry kOptionEntries[] = {
    {kReopenAtLastPage, "Reopen at the Last Page"},
    {kKeepFitOnResize, "Keep Fit on Resize"},
    {kContinuousPagesKey, kContinuousPagesCaption},
};

class TViewerFeatures {
public:
    /// Adds the find bar below the page, the thumbnail panel beside it, the shortcuts and the
    /// page's context menu to `form`.
    explicit TViewerFeatures(TForm_MTPrev& form);
    ~TViewerFeatures();
    TViewerFeatures(const TViewerFeatures&) = delete;
    TViewerFeatures& operator=(const TViewerFeatures&) = delete;

    /// The preview has begun on a (new) document.
    void DocumentOpened();

    void FindClick();
    void ThumbnailsClick();
    void SavePdfClick();
    void CopyPageClick();
    /// Writes every page of the document on display to `path`; false when nothing was written
    /// (cancelled, or the input could not be read).
    bool SavePdf(const QString& path);
    /// Opens the page's context menu at `at` (scroll box coordinates) and returns once it is
    /// closed.
    void ShowPageMenu(QPoint at);
    /// Where the keyboard opens the page menu: amid the part of the page in view.
    QPoint PageMenuPoint() const;
    /// The entry of the option `key`.
    QAction* OptionAction(const char* key) const;

    TFindBar* FindBar = nullptr;
    TThumbnailPanel* Thumbnails = nullptr;
    QFileDialog* SavePdfDialog = nullptr;
    /// The recent files, on the Open button and in the page menu.
    QMenu* RecentMenu = nullptr;

    // The commands, in the order of the page's context menu.
    QAction* ActionOpen = nullptr;
    QAction* ActionZoomIn = nullptr;
    QAction* ActionZoomOut = nullptr;
    QAction* ActionPageWidth = nullptr;
    QAction* ActionWholePage = nullptr;
    /// Space and Shift+Space (or Backspace), which the window takes itself.
    QAction* ActionNextScreen = nullptr;
    QAction* ActionPreviousScreen = nullptr;
    /// The Continuous Pages option's entry, one of OptionActions.
    QAction* ActionContinuousPages = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionThumbnails = nullptr;
    QAction* ActionSavePdf = nullptr;
    QAction* ActionCopyPage = nullptr;
    QAction* ActionPrint = nullptr;
    /// The options' entries, in the order of kOptionEntries.
    std::vector<QAction*> OptionActions;
    QAction* ActionDone = nullptr;
    // Shortcuts only.
    QAction* ActionPageMenu = nullptr;
    QAction* ActionFindNext = nullptr;
    QAction* ActionFindPrevious = nullptr;
    QAction* ActionFindEscape = nullptr;

private:
    class TCopyKeyFilter;

    /// A command of the window; its menu entry shows its keys.
    QAction* command(const char* name, const char* text, const QList<QKeySequence>& shortcuts,
                     bool inMenu, std::function<void()> action);
    /// Shows all of `keys` on the menu entry, not only its first shortcut.
    static void showKeys(QAction& entry, const QList<QKeySequence>& keys);
    /// A line between the entries added before and after it.
    void menuSeparator();
    void addOptions();
    /// The recent files' entries, the missing files dropped, and Clear Recent Files.
    void fillRecentMenu();
    bool documentReady() const;
    void pageShown();
    void updateEnabled();

    TForm_MTPrev& form_;
    /// The page menu's entries; a null entry is a separator.
    std::vector<QAction*> menuActions_;
    TCopyKeyFilter* copyKeys_ = nullptr;
    std::function<void(preview::TFilePreview&)> previousPageChange_;
};

} // namespace previewer
