// Snapview's own settings: the options the user turns on from the page menu, the recent files
// and the place each file was left at. They live in one small INI file under the user's
// configuration folder, read once at start and written whole on every change, so that a crash
// or a full disk leaves either the old file or the new one.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace previewer {

/// Option keys as the settings file holds them.
inline constexpr const char* kReopenAtLastPage = "ReopenAtLastPage";
inline constexpr const char* kKeepFitOnResize = "KeepFitOnResize";
/// The pages one below the other in place of one page at a time.
inline constexpr const char* kContinuousPagesKey = "ContinuousPages";

/// How many recent files the Open button offers.
inline constexpr int kRecentFiles = 10;
/// How many files' places are kept; the least recently left one goes first.
inline constexpr int kRememberedPlaces = 100;

/// The zoom a place keeps: a factor in percent, or one of the fits (as the preview takes
/// negative zoom factors: at or below -1.9 page width, else whole page).
inline constexpr double kZoomPageWidth = -2;
inline constexpr double kZoomWholePage = -1;

/// Where a file was left: its page and zoom.
struct TViewerPlace {
    int page = 1;
    double zoom = 100;
};

/// What tells one file from another under the same path: a file written anew is another
/// document, whose places do not carry over.
struct TFileIdentity {
    QString path;
    qint64 size = 0;
    qint64 modifiedMs = 0;

    /// The identity of the file at `path` now; nothing when it is no readable file.
    static std::optional<TFileIdentity> Of(const QString& path);
    bool operator==(const TFileIdentity&) const = default;
};

class TViewerSettings {
public:
    /// "valmor/Snapview.ini" under $XDG_CONFIG_HOME, or under ~/.config when that is not set.
    static QString DefaultPath();

    /// Reads the file at `path`; a missing or unreadable file gives the defaults (every option
    /// off, no recent files, no places).
    explicit TViewerSettings(QString path);

    const QString& path() const { return path_; }

    bool option(const QString& key) const;
    /// Sets an option and writes the file; the listeners hear of it when it changed. When the
    /// file cannot be written the option stays as it was and the failure is thrown.
    void setOption(const QString& key, bool on);
    /// Called with the key of every option that changes.
    void onOptionChanged(std::function<void(const QString& key)> listener);

    /// The recent files, the most recent first.
    const QStringList& recentFiles() const { return recent_; }
    /// Puts `path` at the head of the recent files (once) and writes the file.
    void addRecentFile(const QString& path);
    /// Drops the recent files that are no longer there; writes the file when any went.
    void dropMissingRecentFiles();
    void clearRecentFiles();

    /// Where the file of `identity` was left, when it is the same file as then.
    std::optional<TViewerPlace> place(const TFileIdentity& identity) const;
    /// Keeps `place` for the file of `identity`, in place of any other under its path.
    void rememberPlace(const TFileIdentity& identity, TViewerPlace place);

private:
    struct Remembered {
        TFileIdentity file;
        TViewerPlace place;
    };

    void load();
    /// Writes every setting; fails as an output file that cannot be made does.
    void save() const;
    QString text() const;

    QString path_;
    std::map<QString, bool> options_;
    QStringList recent_;
    /// The most recently left first.
    std::vector<Remembered> places_;
    std::vector<std::function<void(const QString&)>> listeners_;
};

} // namespace previewer
