/*
 * Checks how the utility's settings are found, loaded and saved, using real INI files in temporary
 * folders. The command line picks a file and a section; a load turns that section's keys into four
 * text fields, with defaults for what is missing, and a save turns the fields back into keys in
 * one replacement of the file. The tests hold the two directions against each other and against
 * exact file text, and also cover saves that fail or are killed part way.
 */
#include "claimcheck/Settings.h"

#include "claimcheck/Crypt32.h"
#include "platform/core/MessageBox.h"
#include "platform/ini/IniFile.h"
#include "tests/platform/ini/FileText.h"
#include "tests/platform/ini/Replacements.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using claimcheck::Settings;
using claimcheck::SettingsFields;
using ini_tests::fileText;
using testing_support::TempDir;

// Saves `fields` in a child process that may write files of at most `limit` bytes: the write
// that would pass the limit ends the child at once (SIGXFSZ), as a kill at that byte would.
// Whether the child finished its save.
bool saveEndedAtByte(const Settings& settings, const SettingsFields& fields, rlim_t limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The default action of SIGXFSZ dumps core, and the caller may kill a child for each byte
        // of a save; the zero limit keeps those core files from being written.
        const rlimit noCore{0, 0};
        const rlimit small{limit, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // A child inherits ignored signals. Were SIGXFSZ ignored, the write past the limit would
        // fail with an error the save could handle, instead of ending the process on the spot.
        std::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &small);
        // Nothing may unwind out of the child, or a second copy of the test run would carry on
        // from here. `_exit` also skips the exit handlers and stream buffers inherited from the
        // parent.
        try {
            settings.SaveSettings(fields);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // Two ends are expected: status 0 after a whole save, or death by the size limit. A save that
    // threw exits with 2 and fails here.
    EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ))
        << status;
    return WIFEXITED(status);
}

std::string described(const SettingsFields& fields) {
    return "{" + fields.Username + " | " + fields.Password + " | " + fields.url + " | " +
           fields.CheckMinutes + "}";
}

class SettingsTest : public ::testing::Test {
protected:
    TempDir program;
    TempDir user;

    Settings shared() const { return Settings({}, program.path()); }
    Settings perUser(const std::string& section = "Jane") const {
        return Settings({section, user.path().string()}, program.path());
    }
    std::filesystem::path sharedFile() const { return program / "ATData.ini"; }

    // Values a load must overwrite, so that a field left alone is seen.
    static SettingsFields untouched() { return {"old user", "old pass", "old url", "old min"}; }
};

TEST_F(SettingsTest, FirstRunGivesDefaults) {
    SettingsFields fields = untouched();
    shared().LoadSettings(fields);
    EXPECT_EQ(fields, (SettingsFields{"", "", claimcheck::DefaultServiceUrl(), "5"}));
    EXPECT_EQ(claimcheck::DefaultServiceUrl().rfind("https://", 0), 0U);
    // The search starts at index 1, past the leading scheme, so a default URL with the scheme in
    // it twice is caught.
    EXPECT_EQ(claimcheck::DefaultServiceUrl().find("https://", 1), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(sharedFile()));
}

// Exactly two arguments select the user's folder; none, one or three fall back to the shared file
// and its section. In the folder UserP.ini wins when it exists, even empty; otherwise the answer
// is CUserP.ini, although this test never creates it.
TEST_F(SettingsTest, CommandLineChoosesFileAndSection) {
    const std::string folder = user.path().string();
    struct Case {
        std::vector<std::string> arguments;
        bool createPreferred;
        std::filesystem::path file;
        std::string section;
    };
    const Case cases[] = {
        {{}, false, sharedFile(), "Adjustrack"},
        {{"Jane"}, false, sharedFile(), "Adjustrack"},
        {{"Jane", folder, "x"}, true, sharedFile(), "Adjustrack"},
        {{"Jane", folder}, false, folder + "/CUserP.ini", "Jane"},
        {{"Jane", folder}, true, folder + "/UserP.ini", "Jane"},
    };
    for (const Case& c : cases) {
        // The mere presence of UserP.ini changes the answer, so the one from an earlier case has
        // to go.
        std::filesystem::remove(user / "UserP.ini");
        if (c.createPreferred) {
            user.write("UserP.ini", "");
        }
        const auto location = Settings(c.arguments, program.path()).location();
        EXPECT_EQ(location.file, c.file) << c.arguments.size();
        EXPECT_EQ(location.section, c.section) << c.arguments.size();
    }
}

TEST_F(SettingsTest, SaveThenLoadGivesTheFieldsBack) {
    std::string longPassword;
    for (int i = 0; i < 300; ++i) {
        longPassword += static_cast<char>('a' + i % 26);
    }
    // The second row puts UTF-8 letters and the INI characters `;` and `=` into the values. The
    // third saves an empty URL, which must load as empty and not as the default.
    const SettingsFields cases[] = {
        {"jane", longPassword, "https://claims.example/api", "15"},
        {"J\xC3\xBCrgen", "p\xC3\xA4ss;word=", "http://h/x?a=b;c", "0"},
        {"", "", "", "5"},
    };
    for (const SettingsFields& saved : cases) {
        for (const Settings& settings : {shared(), perUser()}) {
            settings.SaveSettings(saved);
            SettingsFields loaded = untouched();
            settings.LoadSettings(loaded);
            EXPECT_EQ(loaded, saved) << saved.Username;
        }
    }
}

// Pins the stored bytes. The two UTF-8 bytes C3 BC of the user name become the single byte FC, and
// the minutes lose their surrounding spaces, so `  7  ` is stored as 7.
TEST_F(SettingsTest, FileHoldsAnsiTextScrambledPasswordAndTrimmedMinutes) {
    perUser().SaveSettings({"J\xC3\xBCrgen", "pw", "https://x", "  7  "});
    const auto file = user / "CUserP.ini";
    EXPECT_EQ(fileText(file),
              "[Jane]\nATUSER=J\xFCrgen\nATPass=" + claimcheck::EncodePassword("pw") +
                  "\nATURL=https://x\nCheckMinutes=7\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
}

// The mode of the old file must not carry over: whatever it allowed others, the saved file, which
// holds the password, ends as 0600.
TEST_F(SettingsTest, ASaveLeavesAnExistingFileReadableByItsOwnerOnly) {
    for (const unsigned mode : {0644U, 0666U, 0640U, 0604U}) {
        const auto file = program.write("ATData.ini", std::string("[Adjustrack]\nATUSER=old\n"));
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        shared().SaveSettings({"new", "secret", "https://x", "5"});
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600U) << std::oct << mode;
    }
}

// The two files are not merged. The section is written `[jane]` here and asked for as `Jane`, so
// the match also ignores case.
TEST_F(SettingsTest, PreferredUserFileIsTheOnlyOneUsedWhenBothExist) {
    user.write("UserP.ini", "[jane]\nATUSER=from preferred\n");
    const auto fallback = user.write("CUserP.ini", "[Jane]\nATUSER=from fallback\n");
    SettingsFields fields;
    perUser().LoadSettings(fields);
    EXPECT_EQ(fields.Username, "from preferred");

    perUser().SaveSettings({"saved", "", "u", "1"});
    EXPECT_EQ(fileText(fallback), "[Jane]\nATUSER=from fallback\n");
    EXPECT_NE(fileText(user / "UserP.ini").find("ATUSER=saved"), std::string::npos);
}

// With no ATURL in the section, DEFATURL supplies the URL. A save then writes that URL under ATURL
// and keeps the DEFATURL line, the comment and the section's own spelling, adding its four keys
// after them.
TEST_F(SettingsTest, DefaultUrlKeyFeedsTheUrlAndIsNeverWritten) {
    program.write("ATData.ini",
                  "; site defaults\n[ADJUSTRACK]\nDEFATURL=https://site.example/at\n");
    SettingsFields fields;
    shared().LoadSettings(fields);
    EXPECT_EQ(fields.url, "https://site.example/at");

    shared().SaveSettings(fields);
    EXPECT_EQ(fileText(sharedFile()), "; site defaults\n[ADJUSTRACK]\n"
                                      "DEFATURL=https://site.example/at\nATUSER=\nATPass=\n"
                                      "ATURL=https://site.example/at\nCheckMinutes=5\n");
}

// A value counts when it is a whole number once trimmed. No range is applied to these rows, so 0,
// -3 and 99999 pass unchanged, while `1.5` and `1 5` are not cut to 1 but replaced by 5.
TEST_F(SettingsTest, MinutesThatAreNoWholeNumberBecomeFive) {
    struct Case {
        const char* stored;
        const char* field;
    };
    const Case cases[] = {
        {"abc", "5"}, {"", "5"},          {"1.5", "5"}, {"1 5", "5"},
        {"0", "0"},   {"99999", "99999"}, {"-3", "-3"}, {"  12  ", "12"},
    };
    for (const Case& c : cases) {
        program.write("ATData.ini", std::string("[Adjustrack]\nCheckMinutes=") + c.stored + "\n");
        SettingsFields fields;
        shared().LoadSettings(fields);
        EXPECT_EQ(fields.CheckMinutes, c.field) << c.stored;
    }
}

// The load fills the fields in order and does not roll back: when decoding the password throws,
// the user name is already the new one, while password, URL and minutes keep the caller's values.
TEST_F(SettingsTest, BadPasswordPieceStopsTheLoadAfterTheUserName) {
    const char* stored[] = {"7;;", "7;x;", " ;"};
    for (const char* pass : stored) {
        program.write("ATData.ini", std::string("[Adjustrack]\nATUSER=bob\nATPass=") + pass +
                                        "\nATURL=https://x\nCheckMinutes=9\n");
        SettingsFields fields = untouched();
        EXPECT_THROW(shared().LoadSettings(fields), platform::EConvertError) << pass;
        SettingsFields expected = untouched();
        expected.Username = "bob";
        EXPECT_EQ(fields, expected) << pass;
    }
}

TEST_F(SettingsTest, UnwritableFileFailsWithItsPathInTheStandardErrorBox) {
    const std::string missingFolder = (user / "gone").string();
    const Settings settings({"Jane", missingFolder}, program.path());
    platform::RecordingMessageBoxService boxes;
    platform::ScopedMessageBoxService scope(boxes);
    platform::setApplicationTitle("Adjustrack Check Utility");
    try {
        settings.SaveSettings({"u", "p", "url", "5"});
        FAIL() << "the save succeeded";
    } catch (const platform::EIniFileException& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + missingFolder + "/CUserP.ini");
        platform::showApplicationError(error);
    }
    ASSERT_EQ(boxes.shown.size(), 1U);
    // The exception text has no full stop; the box adds it and takes the application title as its
    // caption.
    EXPECT_EQ(boxes.shown[0],
              (platform::MessageBoxRequest{"Unable to write to " + missingFolder + "/CUserP.ini.",
                                           "Adjustrack Check Utility", platform::MessageKind::Error,
                                           platform::MessageButtons::Ok}));
}

TEST_F(SettingsTest, AFailedSaveWritesNoKey) {
    const std::string before = "[Adjustrack]\nATUSER=a\nATPass=\nATURL=old\nCheckMinutes=3\n";
    program.write("ATData.ini", before);
    // A line break cannot be stored in an INI value: the URL fails, and the user name before it
    // is not written either.
    EXPECT_THROW(shared().SaveSettings({"b", "", "bad\nCheckMinutes=1", "7"}),
                 platform::EIniFileException);
    EXPECT_EQ(fileText(sharedFile()), before);
}

// The four keys must reach the file in a single replacement, whether it is absent, has the keys
// already or holds only another section. One replacement per key would let a kill in between leave
// half a save.
TEST_F(SettingsTest, ASaveReplacesTheFileOnce) {
    struct Case {
        const char* name;
        const char* before; // nullptr: no file yet
    };
    const Case cases[] = {
        {"first save", nullptr},
        {"over every key", "[Adjustrack]\nATUSER=a\nATPass=\nATURL=old\nCheckMinutes=3\n"},
        {"beside another section", "; site\n[Other]\nATUSER=x\n"},
    };
    const SettingsFields saved{"jane", "pw", "https://claims.example/api", "15"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(sharedFile());
        if (c.before != nullptr) {
            program.write("ATData.ini", std::string(c.before));
        }
        // Made after the old file is in place, so that writing it does not count.
        ini_tests::ReplacementCounter replacements(sharedFile());
        shared().SaveSettings(saved);
        EXPECT_EQ(replacements.take(), 1);
        SettingsFields loaded;
        shared().LoadSettings(loaded);
        EXPECT_EQ(loaded, saved);
    }
}

// The flags stand in the order user name, password, URL, minutes. A key not chosen keeps its
// stored text, even though the fields passed in hold a new value for it.
TEST_F(SettingsTest, AChosenSaveWritesOnlyTheKeysChosen) {
    using claimcheck::SettingsFieldSet;
    const std::string password = claimcheck::EncodePassword("new pw");
    struct Case {
        SettingsFieldSet chosen;
        std::string after;
    };
    const Case cases[] = {
        {{true, false, false, false}, "ATUSER=new\nATPass=1;\nATURL=old\nCheckMinutes=3\n"},
        {{false, true, false, true},
         "ATUSER=old\nATPass=" + password + "\nATURL=old\nCheckMinutes=9\n"},
        {{false, false, true, false}, "ATUSER=old\nATPass=1;\nATURL=https://new\nCheckMinutes=3\n"},
        {{}, "ATUSER=old\nATPass=1;\nATURL=old\nCheckMinutes=3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        user.write("CUserP.ini", "[Jane]\nATUSER=old\nATPass=1;\nATURL=old\nCheckMinutes=3\n");
        ini_tests::ReplacementCounter replacements(user / "CUserP.ini");
        perUser().SaveSettings({"new", "new pw", "https://new", " 9   "}, c.chosen);
        EXPECT_EQ(fileText(user / "CUserP.ini"), "[Jane]\n" + c.after);
        // With nothing chosen the file is not replaced at all, not even by an identical one.
        EXPECT_EQ(replacements.take(), c.chosen.empty() ? 0 : 1);
    }
}

// Repeats the same save with one byte more allowed each time, and loads the file after each. At
// limit 0 the first byte written ends the child; the loop stops at the first limit that lets the
// save finish.
TEST_F(SettingsTest, ASaveEndedAtAnyByteLeavesAllOldValuesOrAllNewOnes) {
    const SettingsFields before{"old user", "old pw", "https://old.example/api", "5"};
    const SettingsFields after{"a new and longer user name", "a new password",
                               "https://new.example/adjustrack/api/assignment", "15"};
    int ended = 0;
    bool finished = false;
    // Every byte of the save, up to the first limit the whole new file fits in.
    for (rlim_t limit = 0; !finished && limit < 4096; ++limit) {
        // Puts the old values back, and shows too that a save works after a killed one, whatever
        // that left in the folder.
        shared().SaveSettings(before);
        finished = saveEndedAtByte(shared(), after, limit);
        ended += finished ? 0 : 1;
        SettingsFields loaded;
        shared().LoadSettings(loaded);
        EXPECT_TRUE(loaded == before || loaded == after)
            << "ended at byte " << limit << ": " << described(loaded);
    }
    EXPECT_TRUE(finished);
    // Without at least one killed child the limit had no effect and the loop proved nothing.
    EXPECT_GT(ended, 0);
}

TEST_F(SettingsTest, ReadOnlyFolderAndFileAreNotWritten) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const std::string before = "[Adjustrack]\nATUSER=a\n";
    program.write("ATData.ini", before);
    // Renaming a new file over this one would need write permission on the folder only, so the
    // save has to respect the file's own mode as well.
    std::filesystem::permissions(sharedFile(), std::filesystem::perms::owner_read);
    EXPECT_THROW(shared().SaveSettings({"b", "", "u", "1"}), platform::EIniFileException);
    std::filesystem::permissions(sharedFile(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
    // Now the reverse: the file may be written, but the folder takes no new entries, which is
    // enough to fail the save.
    std::filesystem::permissions(program.path(), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_exec);
    EXPECT_THROW(shared().SaveSettings({"b", "", "u", "1"}), platform::EIniFileException);
    EXPECT_EQ(fileText(sharedFile()), before);
}

} // namespace
