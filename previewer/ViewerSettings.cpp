/*
 * Holds the options, recent files and remembered places in memory and mirrors them in a line-based
 * INI file. The constructor loads that file once; lookups are then answered from memory, and a
 * call that changes a setting ends in save(), which rewrites the whole file from text(). load()
 * parses what text() writes, so section names, the order of a place's fields and the refusal of
 * line breaks in paths must change together. Both lists run from newest to oldest and are cut at
 * their limits.
 */
#include "previewer/ViewerSettings.h"

#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace previewer {

namespace {

constexpr auto kOptionsSection = QLatin1StringView("Options");
constexpr auto kRecentSection = QLatin1StringView("RecentFiles");
constexpr auto kPlacesSection = QLatin1StringView("Places");
/// A place's fields before its path, which comes last so that it may hold the separator.
constexpr int kPlaceFields = 4;
constexpr char16_t kPlaceSeparator = u'|';
/// Larger settings files are none of ours; they are not read.
constexpr qint64 kMaxFileBytes = 1 << 20;

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// Needs at least four fields, which load() checks first. The zoom's sign is left alone because the
// fits are stored as negative numbers.
std::optional<TViewerPlace> parsePlace(const QStringList& fields) {
    bool pageOk = false;
    bool zoomOk = false;
    TViewerPlace place;
    place.page = fields[2].toInt(&pageOk);
    place.zoom = fields[3].toDouble(&zoomOk);
    if (!pageOk || !zoomOk || !std::isfinite(place.zoom) || place.page < 1 || place.page > 65535) {
        return std::nullopt;
    }
    return place;
}

} // namespace

std::optional<TFileIdentity> TFileIdentity::Of(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        return std::nullopt;
    }
    // The absolute path makes one file compare equal whichever working directory it was named
    // from.
    return TFileIdentity{file.absoluteFilePath(), file.size(),
                         file.lastModified().toMSecsSinceEpoch()};
}

QString TViewerSettings::DefaultPath() {
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative folder is no configuration folder to the desktop's rules.
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        folder = QDir::home().filePath(QStringLiteral(".config"));
    }
    return QDir(folder).filePath(QStringLiteral("valmor/Snapview.ini"));
}

TViewerSettings::TViewerSettings(QString path)
    : path_(std::move(path)) {
    load();
}

// An option that was never set reads as off; find() is used so that asking adds no entry to the
// map.
bool TViewerSettings::option(const QString& key) const {
    const auto found = options_.find(key);
    return found != options_.end() && found->second;
}

void TViewerSettings::setOption(const QString& key, bool on) {
    if (option(key) == on) {
        return;
    }
    options_[key] = on;
    // The early return above guarantees that the old value was !on, so the handler can restore it
    // without a saved copy. Listeners run after the save, so a change that failed is not
    // announced.
    try {
        save();
    } catch (...) {
        // An option that could not be kept is not taken.
        options_[key] = !on;
        throw;
    }
    for (const auto& listener : listeners_) {
        listener(key);
    }
}

void TViewerSettings::onOptionChanged(std::function<void(const QString&)> listener) {
    listeners_.push_back(std::move(listener));
}

void TViewerSettings::addRecentFile(const QString& path) {
    if (hasLineBreak(path)) {
        return; // it could not be read back as one name
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!recent_.isEmpty() && recent_.front() == absolute) {
        return;
    }
    // Removing before prepending moves a reopened file to the front instead of listing it twice.
    recent_.removeAll(absolute);
    recent_.prepend(absolute);
    while (recent_.size() > kRecentFiles) {
        recent_.removeLast();
    }
    save();
}

void TViewerSettings::dropMissingRecentFiles() {
    const qsizetype before = recent_.size();
    recent_.removeIf([](const QString& path) { return !QFileInfo(path).isFile(); });
    if (recent_.size() != before) {
        save();
    }
}

void TViewerSettings::clearRecentFiles() {
    if (recent_.isEmpty()) {
        return;
    }
    recent_.clear();
    save();
}

std::optional<TViewerPlace> TViewerSettings::place(const TFileIdentity& identity) const {
    for (const Remembered& remembered : places_) {
        if (remembered.file == identity) {
            return remembered.place;
        }
    }
    return std::nullopt;
}

void TViewerSettings::rememberPlace(const TFileIdentity& identity, TViewerPlace place) {
    if (hasLineBreak(identity.path)) {
        return;
    }
    // Matches on the path alone, while place() compares size and time too: a rewritten file finds
    // no place, and its outdated entry is replaced here.
    std::erase_if(places_,
                  [&identity](const Remembered& r) { return r.file.path == identity.path; });
    places_.insert(places_.begin(), Remembered{identity, place});
    if (places_.size() > static_cast<std::size_t>(kRememberedPlaces)) {
        places_.resize(kRememberedPlaces);
    }
    save();
}

void TViewerSettings::load() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        return;
    }
    const QString content = QString::fromUtf8(file.readAll());
    QString section;
    for (const QString& rawLine : content.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) {
            continue;
        }
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // Splits at the first equals sign, so "File1=/tmp/a=b.VFP" yields the value
        // "/tmp/a=b.VFP".
        const qsizetype equals = line.indexOf(u'=');
        // Drops a line without an equals sign (-1) as well as one with an empty key (0).
        if (equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (section.compare(kOptionsSection, Qt::CaseInsensitive) == 0) {
            options_[key] = value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (section.compare(kRecentSection, Qt::CaseInsensitive) == 0) {
            // The key's number is ignored; the order of the lines gives the order of the list.
            if (!value.isEmpty() && recent_.size() < kRecentFiles && !recent_.contains(value)) {
                recent_.append(value);
            }
        } else if (section.compare(kPlacesSection, Qt::CaseInsensitive) == 0 &&
                   places_.size() < static_cast<std::size_t>(kRememberedPlaces)) {
            // For "2048|5000|3|-2|/tmp/a|b.VFP" the split gives six fields: size 2048, time 5000,
            // page 3, zoom -2, and the last two are joined again to "/tmp/a|b.VFP".
            QStringList fields = value.split(kPlaceSeparator);
            if (fields.size() <= kPlaceFields) {
                continue;
            }
            bool sizeOk = false;
            bool timeOk = false;
            TFileIdentity identity;
            identity.size = fields[0].toLongLong(&sizeOk);
            identity.modifiedMs = fields[1].toLongLong(&timeOk);
            const std::optional<TViewerPlace> place = parsePlace(fields);
            identity.path = QStringList(fields.mid(kPlaceFields)).join(kPlaceSeparator);
            // A malformed entry is skipped by itself; the remaining lines are still read.
            if (sizeOk && timeOk && place && !identity.path.isEmpty()) {
                places_.push_back(Remembered{identity, *place});
            }
        }
    }
}

QString TViewerSettings::text() const {
    QString text;
    text += QStringLiteral("[%1]\n").arg(kOptionsSection);
    for (const auto& [key, on] : options_) {
        text += QStringLiteral("%1=%2\n").arg(key, on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    text += QStringLiteral("\n[%1]\n").arg(kRecentSection);
    for (qsizetype i = 0; i < recent_.size(); ++i) {
        text += QStringLiteral("File%1=%2\n").arg(i + 1).arg(recent_[i]);
    }
    text += QStringLiteral("\n[%1]\n").arg(kPlacesSection);
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const Remembered& r = places_[i];
        // The path is filled in last, so a "%1" within it is not taken for a marker by a later
        // arg(). Seventeen significant digits bring the zoom back as exactly the same double.
        text += QStringLiteral("Place%1=%2|%3|%4|%5|%6\n")
                    .arg(i + 1)
                    .arg(r.file.size)
                    .arg(r.file.modifiedMs)
                    .arg(r.place.page)
                    .arg(r.place.zoom, 0, 'g', 17)
                    .arg(r.file.path);
    }
    return text;
}

void TViewerSettings::save() const {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const QByteArray bytes = text().toUtf8();
    // A short write makes the callback return false, which reports the failure to writeWholeFile.
    platform::writeWholeFile(path_.toStdString(), [&bytes](QIODevice& device) {
        return device.write(bytes) == bytes.size();
    });
}

} // namespace previewer
