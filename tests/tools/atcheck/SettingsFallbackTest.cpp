// atcheck takes what its command line leaves out from the check utility's settings.
#include "claimcheck/Settings.h"
#include "platform/core/Errors.h"
#include "platform/ini/IniFile.h"
#include "tests/assignment_api/TestPki.h"
#include "tests/assignment_api/TestServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/atcheck/AtcheckOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using atcheck::Options;
using claimcheck::SettingsFields;
using testing_support::TempDir;

// Two folders keep the sources apart: program stands for the installation with its shared file,
// user for one person's own settings. Both start empty, so a test sees just what it stored.
class SettingsFallbackTest : public testing::Test {
protected:
    TempDir program;
    TempDir user;

    void storeShared(const SettingsFields& fields) const {
        claimcheck::Settings({}, program.path()).SaveSettings(fields);
    }
    void storePerUser(const SettingsFields& fields) const {
        claimcheck::Settings({"Jane", user.path().string()}, program.path()).SaveSettings(fields);
    }
    // Without perUser the section and folder keep their defaults, which leaves the shared file in
    // the program folder as the source. With it they name the same section and folder that
    // storePerUser writes to.
    Options options(std::string url, std::string userName, bool perUser) const {
        Options made;
        made.url = std::move(url);
        made.user = std::move(userName);
        made.programFolder = program.path();
        if (perUser) {
            made.settingsSection = "Jane";
            made.settingsDir = user.path().string();
        }
        return made;
    }
};

// Both stores are filled with different values, so each result shows which source it came from. A
// given URL replaces just the URL, while a given user also cuts off the stored password, which
// belongs to another account.
TEST_F(SettingsFallbackTest, FillsWhatTheCommandLineLeftEmpty) {
    storeShared({"shared user", "shared pw", "https://shared.example/api", "5"});
    storePerUser({"own user", "own pw", "https://own.example/api", "5"});
    struct Case {
        const char* name;
        Options given;
        std::string url;
        std::string user;
        std::string password;
    };
    const Case rows[] = {
        {"shared file", options("", "", false), "https://shared.example/api", "shared user",
         "shared pw"},
        {"per-user file", options("", "", true), "https://own.example/api", "own user", "own pw"},
        {"URL given", options("https://cli.example/", "", true), "https://cli.example/", "own user",
         "own pw"},
        // A user named on the command line keeps its own (here: empty) password.
        {"user given", options("", "cli user", true), "https://own.example/api", "cli user", ""},
        {"both given", options("https://cli.example/", "cli user", true), "https://cli.example/",
         "cli user", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // fillFromSettings changes its argument, and the rows are const, so it works on a copy.
        Options filled = row.given;
        atcheck::fillFromSettings(filled);
        EXPECT_EQ(filled.url, row.url);
        EXPECT_EQ(filled.user, row.user);
        EXPECT_EQ(filled.password, row.password);
    }
}

// The stored user still fills the gap, but the password already read from standard input stays:
// the result pairs "shared user" with "typed", not with "shared pw".
TEST_F(SettingsFallbackTest, APasswordFromStandardInputWins) {
    storeShared({"shared user", "shared pw", "https://shared.example/api", "5"});
    Options given = options("", "", false);
    given.passwordFromStdin = true;
    given.password = "typed";
    atcheck::fillFromSettings(given);
    EXPECT_EQ(given.user, "shared user");
    EXPECT_EQ(given.password, "typed");
}

TEST_F(SettingsFallbackTest, WithoutSettingsTheDefaultsApply) {
    Options given = options("", "", true);
    atcheck::fillFromSettings(given);
    EXPECT_EQ(given.url, claimcheck::DefaultServiceUrl());
    EXPECT_EQ(given.user, "");
    // Looking up settings must not leave a file behind in the user's folder.
    EXPECT_FALSE(std::filesystem::exists(user / "CUserP.ini"));
}

TEST_F(SettingsFallbackTest, AStoredPasswordThatCannotBeReadFails) {
    // The entry is written straight to the file, since SaveSettings would store a password in its
    // proper form. The part "z" cannot be converted to a number, and that error has to reach the
    // caller instead of turning into an empty password.
    platform::IniFile(program / "ATData.ini").writeString("Adjustrack", "ATPass", "1;z;");
    Options given = options("", "", false);
    try {
        atcheck::fillFromSettings(given);
        // Reached only when nothing was thrown. The catch is there to compare the message, which
        // EXPECT_THROW alone would not do.
        FAIL() << "no failure";
    } catch (const platform::EConvertError& failure) {
        EXPECT_STREQ(failure.what(), "'z' is not a valid integer value");
    }
}

// Runs the real program against a local HTTPS server, from stored settings to printed result. The
// server gives out assignments only for the expected login, so the count in the output proves that
// the stored user and password were sent.
TEST_F(SettingsFallbackTest, AtcheckLogsInWithTheStoredCredentials) {
    // Declared first so that it is destroyed last, after the server that was given a certificate
    // from it.
    const TempDir pkiFolder;
    const assignment_testing::TestPki pki(pkiFolder.path());
    // base64("own user:own pw")
    const std::string expected = "Basic b3duIHVzZXI6b3duIHB3";
    assignment_testing::TestServer server(
        pki.good, [&](const httplib::Request& request, httplib::Response& response) {
            // A request without these credentials is answered with a challenge, so a client may
            // send them at once or wait to be asked.
            if (request.get_header_value("Authorization") != expected) {
                response.status = 401;
                response.set_header("WWW-Authenticate", "Basic realm=\"Adjustrack\"");
                return;
            }
            response.set_content(
                "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                "<GetPendingAssignmentsResponse><assignment id=\"1\"/><assignment id=\"2\"/>"
                "</GetPendingAssignmentsResponse></s:Body></s:Envelope>",
                "text/xml");
        });
    // The URL comes from the server object, so the settings can be stored only once it exists.
    storePerUser({"own user", "own pw", server.url(), "5"});
    const auto result = testing_support::runProgram(ATCHECK_PATH, {"--section", "Jane", "--dir",
                                                                   user.path().string(), "--cacert",
                                                                   pki.caCertificate.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The two assignment elements in the reply give the 2 on both lines.
    EXPECT_EQ(result.out, "2\nYou have 2 New Claims on Adjustrack!\n");
}

// A stored empty URL differs from having no settings, where the default URL applies: here the
// program stops with exit code 2 and asks for the option.
TEST_F(SettingsFallbackTest, AnEmptyStoredUrlIsStillMissing) {
    storePerUser({"own user", "", "", "5"});
    const auto result = testing_support::runProgram(
        ATCHECK_PATH, {"--section", "Jane", "--dir", user.path().string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.firstErrorLine(), "atcheck: no URL given (use --url URL)");
}

} // namespace
