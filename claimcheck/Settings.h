// Where the check utility keeps its four settings, and loading and saving them.
//
// While the program runs the settings live in the main window's four input fields; this class
// moves them between those fields (as plain data) and the INI file. The file and its section
// follow the command line: exactly two arguments name a section and a folder holding a per-user
// file, anything else means the shared file beside the program. Both are chosen afresh at every
// load and save, and the file is opened only for the length of one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace claimcheck {

/// The texts of the main window's fields `Username`, `Password`, `url` and `CheckMinutes`, in
/// UTF-8 as the window shows them.
struct SettingsFields {
    std::string Username;
    std::string Password;
    std::string url;
    std::string CheckMinutes;

    friend bool operator==(const SettingsFields&, const SettingsFields&) = default;
};

/// A choice among the four settings, named as their fields.
struct SettingsFieldSet {
    bool Username = false;
    bool Password = false;
    bool url = false;
    bool CheckMinutes = false;

    static constexpr SettingsFieldSet all() { return {true, true, true, true}; }
    constexpr SettingsFieldSet complement() const {
        return {!Username, !Password, !url, !CheckMinutes};
    }
    bool empty() const { return !Username && !Password && !url && !CheckMinutes; }
};

/// The settings file and the section in it.
struct SettingsLocation {
    std::filesystem::path file;
    std::string section;
};

/// "https://" + the build's service host + the service's path: the URL used until the settings
/// name another.
std::string DefaultServiceUrl();

class Settings {
public:
    /// `arguments` are the program's command-line arguments without the program name;
    /// `programFolder` is the folder of the program's executable.
    Settings(std::vector<std::string> arguments, std::filesystem::path programFolder);

    /// Whether the program was started with exactly two arguments (per-user settings).
    bool perUser() const { return arguments_.size() == 2; }

    /// The file and section a load or a save uses now. In per-user mode the file is
    /// "<argument 2>/UserP.ini" when that exists, else "<argument 2>/CUserP.ini".
    SettingsLocation location() const;

    /// Fills the fields from the settings file, each as soon as its value is read, with the
    /// defaults for whatever is missing. A stored password piece that is not a whole number
    /// throws platform::EConvertError after `Username` is set; the later fields keep their
    /// values.
    void LoadSettings(SettingsFields& fields) const;

    /// Writes user name, password (scrambled), URL and minutes (without surrounding blanks), or
    /// those of them chosen, in one replacement of the file: a save killed or failing at any
    /// moment leaves the file with all of its old values or all of the new ones. A save that
    /// fails throws platform::EIniFileException ("Unable to write to <file>") and writes no key.
    void SaveSettings(const SettingsFields& fields,
                      const SettingsFieldSet& chosen = SettingsFieldSet::all()) const;

    /// The address the connectivity probe opens: the "PROBEURL" key of the settings section
    /// when it names one (a site this network reaches), else the build's ProbeUrl. Only ever
    /// read, like "DEFATURL".
    std::string probeUrl() const;

    /// Removes the temporary files that a save killed before it could finish left beside the
    /// settings files this command line may use (both per-user names in per-user mode). Every
    /// save does the same for its own file.
    void removeStaleTemporaryFiles() const;

private:
    std::vector<std::string> arguments_;
    std::filesystem::path programFolder_;
};

} // namespace claimcheck
