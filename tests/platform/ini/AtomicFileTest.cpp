/*
 * Checks that replacing a file yields the old content or the new one whole, and that temporary
 * files left by killed replacements are cleared without harm to their neighbours. Failures are
 * provoked by an injected write function, a file size limit, impossible targets and a child
 * process that kills itself in mid-save. The tests then compare what the files hold and which
 * names remain in the folder.
 */
#include "platform/ini/AtomicFile.h"

#include "tests/platform/ini/FileText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ini_tests::fileText;
using platform::replaceFileAtomically;
using testing_support::namesIn;
using testing_support::TempDir;

// Replaces `path` in a child process that dies by SIGKILL once the temporary file holds the
// new content, before the rename: what a save killed at the worst moment leaves behind.
void replaceAndDieBeforeTheRename(const std::filesystem::path& path, const std::string& content) {
    // SIGKILL lets no destructor or handler run, so the temporary file stays; the fork keeps the
    // test program itself alive. A failing ASSERT here returns from this helper only, and the
    // calling test goes on.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        replaceFileAtomically(path, content, [](int fd, std::string_view bytes) {
            // The _exit calls keep the child from running on into the remaining tests. Code 3
            // means a short write, 4 that the replacement returned; neither is a death by signal,
            // so the check on status reports both.
            if (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
                ::raise(SIGKILL);
            }
            ::_exit(3);
        });
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

TEST(AtomicFile, ReplacesTheWholeContent) {
    TempDir dir;
    // The old content is far longer than the new: overwriting in place without truncating would
    // leave x's after "short".
    const auto path = dir.write("a.ini", std::string(10000, 'x'));
    replaceFileAtomically(path, "short");
    EXPECT_EQ(fileText(path), "short");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.ini"});
}

TEST(AtomicFile, WriteFailingHalfWayLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string old = "[S]\nk=old value that must survive\n";
    const auto path = dir.write("a.ini", old);
    // Writes 2048 of the 4096 bytes and then throws. The exception must reach the caller, with the
    // half-written temporary file gone.
    const auto halfThenFail = [](int fd, std::string_view bytes) {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size() / 2),
                  static_cast<ssize_t>(bytes.size() / 2));
        throw std::runtime_error("disk gone");
    };
    EXPECT_THROW(replaceFileAtomically(path, std::string(4096, 'n'), halfThenFail),
                 std::runtime_error);
    EXPECT_EQ(fileText(path), old);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.ini"});
}

TEST(AtomicFile, FullDiskLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string old = "[S]\nk=1\n";
    const auto path = dir.write("a.ini", old);

    // A file size limit makes write() fail with EFBIG as a full disk fails with ENOSPC.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process; ignored, it lets
    // write() return the error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit drops to 64 bytes. The hard limit stays, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // EXPECT rather than ASSERT, so that the limit and the signal handler are restored even if
    // this fails; both apply to the whole process.
    EXPECT_THROW(replaceFileAtomically(path, std::string(1000, 'n')), std::system_error);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(fileText(path), old);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.ini"});
}

TEST(AtomicFile, MissingFolderOrNonRegularTargetFails) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    EXPECT_THROW(replaceFileAtomically(dir / "none" / "a.ini", "x"), std::system_error);
    EXPECT_THROW(replaceFileAtomically(dir / "sub", "x"), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

TEST(AtomicFile, AReplacementKilledBeforeItsRenameIsClearedUpByTheNext) {
    TempDir dir;
    const auto path = dir.write("a.ini", std::string("[S]\nk=1\n"));
    replaceAndDieBeforeTheRename(path, "[S]\nk=2\npassword=1;2;3;\n");
    // The target and one leftover. Taking left[0] as the leftover relies on sorted names: its
    // leading dot comes before 'a'.
    auto left = namesIn(dir.path());
    ASSERT_EQ(left.size(), 2U);
    EXPECT_EQ(fileText(dir / left[0]), "[S]\nk=2\npassword=1;2;3;\n") << left[0];

    // Each replacement clears what the one before it left, killed or not.
    replaceAndDieBeforeTheRename(path, "[S]\nk=3\npassword=4;5;6;\n");
    left = namesIn(dir.path());
    // Still two names, not three: the second replacement removed the first one's leftover before
    // dying with its own. The target has kept k=1 through both.
    ASSERT_EQ(left.size(), 2U);
    EXPECT_EQ(fileText(dir / left[0]), "[S]\nk=3\npassword=4;5;6;\n") << left[0];
    EXPECT_EQ(fileText(path), "[S]\nk=1\n");

    replaceFileAtomically(path, "[S]\nk=4\n");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.ini"});
    EXPECT_EQ(fileText(path), "[S]\nk=4\n");
}

TEST(AtomicFile, OnlyUnlockedFilesOfTheTargetsOwnPatternAreRemoved) {
    TempDir dir;
    TempDir outside;
    const auto victim = outside.write("victim", std::string("untouched"));
    const auto path = dir.write("a.ini", std::string("[S]\n"));
    struct Case {
        const char* name;
        bool removed;
    };
    // To be removed, a name must be a dot, the target's name, a dot and exactly six letters or
    // digits. The others miss by one detail: five or seven characters, a hyphen or dot among the
    // six, no leading dot or one too many, another file's name.
    const Case cases[] = {
        {".a.ini.Ab12cD", true},   {".a.ini.zzzzzz", true},  {".a.ini.Ab12c", false},
        {".a.ini.Ab12cD7", false}, {".a.ini.Ab-2cD", false}, {"a.ini.Ab12cD", false},
        {".b.ini.Ab12cD", false},  {".a.ini..Ab12c", false}, {"..a.ini.Ab12cD", false},
    };
    for (const Case& c : cases) {
        dir.write(c.name, std::string("left over"));
    }
    // The folder and the link both have names that fit the pattern, so only their type can spare
    // them.
    std::filesystem::create_directory(dir / ".a.ini.Fold3r");
    std::filesystem::create_symlink(victim, dir / ".a.ini.L1nked");

    // A replacement under way elsewhere holds its file locked: that one stays.
    const auto busy = dir.write(".a.ini.Busy00", std::string("being written"));
    // A flock belongs to the open file description, so it also conflicts with a lock tried through
    // another open in this same process.
    const int writer = ::open(busy.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    platform::removeStaleTemporaryFiles(path);
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / ".a.ini.Fold3r"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / ".a.ini.L1nked"));
    // Shows that the link was not followed to its target either.
    EXPECT_EQ(fileText(victim), "untouched");
    EXPECT_TRUE(std::filesystem::exists(busy));
    EXPECT_EQ(fileText(path), "[S]\n");

    // Its writer gone, it is stale like the others.
    ::close(writer);
    // Closing the only descriptor released the lock, so the same call now removes the file.
    platform::removeStaleTemporaryFiles(path);
    EXPECT_FALSE(std::filesystem::exists(busy));
}

TEST(AtomicFile, TheTemporaryFilesOfALinkedTargetLieBesideTheFileItNames) {
    TempDir dir;
    TempDir real;
    const auto file = real.write("real.ini", std::string("[S]\n"));
    std::filesystem::create_symlink(file, dir / "link.ini");
    replaceAndDieBeforeTheRename(dir / "link.ini", "[S]\nk=2\n");
    // A rename cannot cross file systems, so the temporary file has to lie in the real file's
    // folder, not the link's: real.ini and the leftover make two.
    ASSERT_EQ(namesIn(real.path()).size(), 2U);

    platform::removeStaleTemporaryFiles(dir / "link.ini");
    EXPECT_EQ(namesIn(real.path()), std::vector<std::string>{"real.ini"});
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"link.ini"});
}

} // namespace
