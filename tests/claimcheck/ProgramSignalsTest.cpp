// CheckAdjustrack as a process: ended by SIGTERM or SIGHUP it saves its settings and exits as at
// the end of a desktop session, whether the signal comes while it runs or was waiting, blocked,
// when it started.
#include "platform/ini/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 60s; // only for a program that never ends; a pass takes well under 1 s

// A started program, killed and reaped if the test leaves it running.
class Program {
public:
    Program(const std::vector<std::string>& arguments, bool blockEndSignals) {
        std::vector<char*> argv;
        std::string path = CHECKADJUSTRACK_PATH;
        argv.push_back(path.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t mask;
        sigemptyset(&mask);
        if (blockEndSignals) {
            sigaddset(&mask, SIGTERM);
            sigaddset(&mask, SIGHUP);
        }
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGHUP);
        posix_spawnattr_setsigmask(&attributes, &mask);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const int error =
            posix_spawn(&pid_, path.c_str(), nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) {
            pid_ = -1;
        }
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }

    /// The wait status once the program ended, or none when it is still running at the end of
    /// the patience.
    std::optional<int> waitForEnd() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
};

bool waitUntilGone(const std::filesystem::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(ProgramSignals, SIGTERMAndSIGHUPSaveTheSettingsAndEndTheProgram) {
    struct Case {
        const char* what;
        int signal;
        bool whileBlockedAtStart;
    };
    const Case cases[] = {
        {"SIGTERM while it runs", SIGTERM, false},
        {"SIGHUP while it runs", SIGHUP, false},
        {"SIGTERM waiting at the start", SIGTERM, true},
        {"SIGHUP waiting at the start", SIGHUP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir user;
        // No URL of its own yet: only a save writes the default URL under "ATURL".
        const auto settings =
            user.write("CUserP.ini", std::string("[Jane]\n"
                                                 "DEFATURL=https://claims.example/api\n"
                                                 "ATUSER=jane\n"
                                                 "CheckMinutes=7\n"));
        // Removed once the program has started and catches the signals.
        const auto leftOver =
            user.write(".CUserP.ini.Ready0", std::string("left by a killed save"));

        Program program({"Jane", user.path().string()}, c.whileBlockedAtStart);
        ASSERT_GT(program.pid(), 0);
        if (!c.whileBlockedAtStart) {
            ASSERT_TRUE(waitUntilGone(leftOver));
        }
        ASSERT_EQ(::kill(program.pid(), c.signal), 0);
        const auto status = program.waitForEnd();
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;

        const platform::IniFile file(settings);
        EXPECT_EQ(file.readString("Jane", "ATURL", "?"), "https://claims.example/api");
        EXPECT_EQ(file.readString("Jane", "ATUSER", "?"), "jane");
        EXPECT_EQ(file.readString("Jane", "CheckMinutes", "?"), "7");
        EXPECT_FALSE(std::filesystem::exists(leftOver));
    }
}

} // namespace
