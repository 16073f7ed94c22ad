// An INI settings file with the private-profile semantics: every read opens the file afresh
// and yields the caller's default for whatever is missing (file, section or key); every write
// reads the current file, changes its keys and replaces the file as a whole.
//
// Section names, keys and values are bytes in the file's code page (Windows-1252 for the
// programs' settings); converting them is the caller's business. The rules of the text itself
// are those of IniText.h.
#pragma once

#include "platform/core/Errors.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// A write to an INI file failed; the message names the file.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(const std::filesystem::path& path)
        : Exception("Unable to write to " + path.string()) {}
};

class IniFile {
public:
    explicit IniFile(std::filesystem::path path)
        : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    /// The value of `key` in `section`, or `defaultValue` when the file, the section or the key
    /// is missing or the file cannot be read.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    /// Sets `key` in `section` to `value`, creating the file (owner read and write only) and the
    /// section when they are missing, and leaving every other line as it was. The file is
    /// replaced atomically, so a failure leaves the old file whole. Throws EIniFileException
    /// when the file cannot be read or written, or when the entry cannot be written as it is
    /// (a line break in it, see isWritableIniEntry).
    void writeString(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path path_;
};

/// Several keys of one INI file written together: the entries are collected first, and commit()
/// reads the file once, sets them in the order they were added and replaces the file once. A
/// failure or a kill at any moment thus leaves the file with all of its old values or all of
/// the new ones, never some of each.
class IniFileUpdate {
public:
    explicit IniFileUpdate(IniFile file)
        : file_(std::move(file)) {}

    /// Adds `key` = `value` in `section` to the update. Throws EIniFileException at once when
    /// the entry cannot be written as it is (isWritableIniEntry); the file is not touched.
    void setString(std::string_view section, std::string_view key, std::string_view value);

    /// Writes every entry added, as IniFile::writeString writes one. Throws EIniFileException
    /// when the file cannot be read or written; it is then as it was. An update without entries
    /// leaves the file alone, missing or not.
    void commit() const;

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };

    IniFile file_;
    std::vector<Entry> entries_;
};

} // namespace platform
