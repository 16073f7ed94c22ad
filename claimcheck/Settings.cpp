/*
 * Moves the four settings between plain field texts and one section of an INI file. Loading and
 * saving each ask location() for the file and section, then work through a small helper that
 * converts between the file's ANSI and the window's UTF-8. The password takes a separate path as
 * raw bytes, since its stored form is decoded to ANSI before it becomes UTF-8. A save gathers its
 * keys in an update object, and nothing is meant to reach the file before commit().
 */
#include "claimcheck/Settings.h"

#include "BuildConstants.h"
#include "claimcheck/Crypt32.h"
#include "platform/core/IntegerText.h"
#include "platform/core/TextCodec.h"
#include "platform/ini/AtomicFile.h"
#include "platform/ini/IniFile.h"

#include <utility>

namespace claimcheck {

namespace {

constexpr const char* kSharedFileName = "ATData.ini";
constexpr const char* kSharedSection = "Adjustrack";
constexpr const char* kPreferredUserFileName = "/UserP.ini";
constexpr const char* kFallbackUserFileName = "/CUserP.ini";
constexpr const char* kDefaultMinutes = "5";

// Blanks the minutes field pads its unfilled places with, and any other control character.
std::string trimmedText(const std::string& text) {
    // Without the cast, bytes of 0x80 and above in UTF-8 text would be negative where char is
    // signed, and would be trimmed as blanks.
    const auto isSpace = [](char c) {
        return static_cast<unsigned char>(c) <= ' ';
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    // For a text of blanks alone begin has already reached end, so this loop does not run and the
    // result is empty.
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The settings file holds ANSI text; the window works in UTF-8.
class AnsiSection {
public:
    explicit AnsiSection(const SettingsLocation& location)
        : file_(location.file)
        , section_(platform::utf8ToAnsi(location.section)) {}

    std::string read(const char* key, const std::string& defaultValue) const {
        return platform::ansiToUtf8(
            file_.readString(section_, key, platform::utf8ToAnsi(defaultValue)));
    }
    // The value as stored, for the password, whose conversion to UTF-8 has to wait until it is
    // decoded.
    std::string readBytes(const char* key) const { return file_.readString(section_, key, {}); }

private:
    platform::IniFile file_;
    std::string section_;
};

// The keys of one save, written together when it commits.
class AnsiSectionUpdate {
public:
    explicit AnsiSectionUpdate(const SettingsLocation& location)
        : section_(platform::utf8ToAnsi(location.section))
        , update_(platform::IniFile(location.file)) {}

    void write(const char* key, const std::string& value) {
        writeBytes(key, platform::utf8ToAnsi(value));
    }
    void writeBytes(const char* key, const std::string& bytes) {
        update_.setString(section_, key, bytes);
    }
    void commit() const { update_.commit(); }

private:
    std::string section_;
    platform::IniFileUpdate update_;
};

} // namespace

std::string DefaultServiceUrl() {
    return "https://" + std::string(valmor::build::DefaultServiceHost) +
           "/adjustrack/api/assignment";
}

Settings::Settings(std::vector<std::string> arguments, std::filesystem::path programFolder)
    : arguments_(std::move(arguments))
    , programFolder_(std::move(programFolder)) {}

SettingsLocation Settings::location() const {
    // perUser() holds for exactly two arguments, which is what makes both indexes below valid.
    if (perUser()) {
        // The folder is named without a closing separator; the file name brings it.
        const std::string& folder = arguments_[1];
        // Joined as strings because the name begins with a slash: the path operator / would take
        // it for an absolute path and drop the folder.
        std::filesystem::path file = folder + kPreferredUserFileName;
        std::error_code ignored;
        // With an error code the test does not throw; a folder that cannot be examined counts as
        // having no such file, and the fallback name is used.
        if (!std::filesystem::exists(file, ignored)) {
            file = folder + kFallbackUserFileName;
        }
        return {file, arguments_[0]};
    }
    return {programFolder_ / kSharedFileName, kSharedSection};
}

void Settings::LoadSettings(SettingsFields& fields) const {
    const AnsiSection settings(location());
    // The URL has three levels: ATURL, then DEFATURL from the same section, then the address built
    // from the build's host.
    const std::string defaultUrl = settings.read("DEFATURL", DefaultServiceUrl());
    fields.Username = settings.read("ATUSER", {});
    fields.Password = platform::ansiToUtf8(DecodePassword(settings.readBytes("ATPass")));
    fields.url = settings.read("ATURL", defaultUrl);
    std::string minutes = settings.read("CheckMinutes", kDefaultMinutes);
    // Only the conversion is tested, and the text itself is kept: "15" stays "15", while "abc"
    // becomes "5".
    if (!platform::tryStrToInt(minutes)) {
        minutes = kDefaultMinutes;
    }
    fields.CheckMinutes = std::move(minutes);
}

void Settings::SaveSettings(const SettingsFields& fields, const SettingsFieldSet& chosen) const {
    AnsiSectionUpdate settings(location());
    if (chosen.Username) {
        settings.write("ATUSER", fields.Username);
    }
    if (chosen.Password) {
        // The reverse of the order in LoadSettings: first to ANSI, then scrambled. The result is
        // written as bytes, without a second conversion.
        settings.writeBytes("ATPass", EncodePassword(platform::utf8ToAnsi(fields.Password)));
    }
    if (chosen.url) {
        settings.write("ATURL", fields.url);
    }
    if (chosen.CheckMinutes) {
        settings.write("CheckMinutes", trimmedText(fields.CheckMinutes));
    }
    settings.commit();
}

std::string Settings::probeUrl() const {
    std::string url = trimmedText(AnsiSection(location()).read("PROBEURL", {}));
    // A key that is missing, empty or holds nothing but blanks leads to the build's address.
    if (url.empty()) {
        return std::string(valmor::build::ProbeUrl);
    }
    return url;
}

void Settings::removeStaleTemporaryFiles() const {
    if (perUser()) {
        // Both names are swept because location() chooses by what exists at that moment, so an
        // earlier save may have used the other one.
        platform::removeStaleTemporaryFiles(arguments_[1] + kPreferredUserFileName);
        platform::removeStaleTemporaryFiles(arguments_[1] + kFallbackUserFileName);
    } else {
        platform::removeStaleTemporaryFiles(programFolder_ / kSharedFileName);
    }
}

} // namespace claimcheck
