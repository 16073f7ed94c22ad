/*
 * Loads, queries and rewrites INI settings on disk, keeping no file text between calls. Reads and
 * commits both go through readWholeFile, whose state separates a missing file from an unreadable
 * one. A read answers both with the default, while a commit starts from empty text for the first
 * and throws for the second. A single write is an update with one entry.
 */
#include "platform/ini/IniFile.h"

#include "platform/ini/AtomicFile.h"
#include "platform/ini/IniText.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

namespace platform {

namespace {

enum class FileState { Missing, Read, Unreadable };

struct FileText {
    FileState state = FileState::Missing;
    std::string text;
};

FileText readWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // exists() also returns false when the query itself fails, and only then is error set.
        return {error ? FileState::Unreadable : FileState::Missing, {}};
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        return {FileState::Unreadable, {}};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {FileState::Unreadable, {}};
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return {FileState::Unreadable, {}};
    }
    return {FileState::Read, std::move(text)};
}

} // namespace

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const FileText file = readWholeFile(path_);
    if (file.state == FileState::Read) {
        if (auto value = readIniValue(file.text, section, key)) {
            return std::move(*value);
        }
    }
    return std::string(defaultValue);
}

void IniFile::writeString(std::string_view section, std::string_view key,
                          std::string_view value) const {
    IniFileUpdate update(*this);
    update.setString(section, key, value);
    update.commit();
}

void IniFileUpdate::setString(std::string_view section, std::string_view key,
                              std::string_view value) {
    // Checked before queuing, so a rejected entry leaves the earlier ones ready to commit and
    // writeIniValue only gets writable entries.
    if (!isWritableIniEntry(section, key, value)) {
        throw EIniFileException(file_.path());
    }
    entries_.push_back({std::string(section), std::string(key), std::string(value)});
}

void IniFileUpdate::commit() const {
    if (entries_.empty()) {
        return;
    }
    // A file we cannot read must not be replaced by one holding only the new keys.
    FileText file = readWholeFile(file_.path());
    if (file.state == FileState::Unreadable) {
        throw EIniFileException(file_.path());
    }
    // Each entry edits the text the previous one produced: a key set to 1, then to 2, ends as 2.
    for (const Entry& entry : entries_) {
        file.text = writeIniValue(file.text, entry.section, entry.key, entry.value);
    }
    try {
        replaceFileAtomically(file_.path(), file.text);
    } catch (const std::system_error&) {
        // Filesystem errors derive from std::system_error and are translated too; others, such as
        // std::bad_alloc, pass through.
        throw EIniFileException(file_.path());
    }
}

} // namespace platform
