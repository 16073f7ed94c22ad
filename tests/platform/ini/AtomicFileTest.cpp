#include "platform/ini/AtomicFile.h"

#include "tests/platform/ini/FileText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using ini_tests::fileText;
using platform::replaceFileAtomically;
using testing_support::TempDir;

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(AtomicFile, ReplacesTheWholeContent) {
    TempDir dir;
    const auto path = dir.write("a.ini", std::string(10000, 'x'));
    replaceFileAtomically(path, "short");
    EXPECT_EQ(fileText(path), "short");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.ini"});
}

TEST(AtomicFile, WriteFailingHalfWayLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string old = "[S]\nk=old value that must survive\n";
    const auto path = dir.write("a.ini", old);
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
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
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

} // namespace
