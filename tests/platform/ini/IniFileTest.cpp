/*
 * Exercises settings files on disk in a temporary folder: reads fall back to a default, writes
 * change one key and keep the other lines, and failed writes throw and leave the old text. IniFile
 * writes a key at once, while IniFileUpdate gathers entries through setString and replaces the
 * file a single time in commit. Many tests also read the mode back, since a written file must end
 * up readable by its owner only.
 */
#include "platform/ini/IniFile.h"

#include "tests/platform/ini/FileText.h"
#include "tests/platform/ini/Replacements.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ini_tests::fileText;
using platform::IniFile;
using platform::IniFileUpdate;
using testing_support::TempDir;

// Keeps the permission bits and drops the file type: 0100644 gives 0644. If stat fails, the test
// is marked failed and the result is 0, as info starts zeroed.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

TEST(IniFile, MissingFileSectionOrKeyGivesTheDefault) {
    TempDir dir;
    const IniFile missing(dir / "none.ini");
    EXPECT_EQ(missing.readString("S", "k", "dflt"), "dflt");

    const IniFile file(dir.write("a.ini", "[S]\nk=v\n"));
    EXPECT_EQ(file.readString("S", "k", "dflt"), "v");
    EXPECT_EQ(file.readString("T", "k", "dflt"), "dflt");
    EXPECT_EQ(file.readString("S", "j", "dflt"), "dflt");

    // A folder where the file should be cannot be read: defaults, as for no file.
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_EQ(IniFile(dir / "folder.ini").readString("S", "k", "dflt"), "dflt");
}

TEST(IniFile, WriteCreatesFileOwnerOnlyWhateverTheUmask) {
    TempDir dir;
    // With a umask of 0 nothing is masked off, so the 0600 below can only come from the writing
    // code. The umask belongs to the whole process and is put back right after the write.
    const mode_t previous = ::umask(0);
    const IniFile file(dir / "new.ini");
    file.writeString("S", "k", "v");
    ::umask(previous);
    EXPECT_EQ(fileText(file.path()), "[S]\nk=v\n");
    EXPECT_EQ(modeOf(file.path()), 0600U);
}

TEST(IniFile, RewriteLeavesTheFileOwnerOnlyAndKeepsOtherContent) {
    TempDir dir;
    const auto path = dir.write("a.ini", "; keep me\n[T]\nx=1\n[S]\nk=old\n");
    // The file holds a scrambled password: whoever could read the old one, only the owner may
    // read the new one.
    for (const unsigned mode : {0600U, 0640U, 0644U, 0666U, 0604U, 0400U | 0200U}) {
        ::chmod(path.c_str(), mode);
        // Only the first pass changes the value; the later ones write "new" over "new". Even an
        // unchanged value must therefore bring the mode back to 0600.
        IniFile(path).writeString("S", "k", "new");
        EXPECT_EQ(modeOf(path), 0600U) << std::oct << mode;
    }
    EXPECT_EQ(fileText(path), "; keep me\n[T]\nx=1\n[S]\nk=new\n");
}

TEST(IniFile, WriteThroughASymbolicLinkReplacesTheFileItNames) {
    TempDir dir;
    const auto real = dir.write("real.ini", "[S]\nk=1\n");
    std::filesystem::create_symlink(real, dir / "link.ini");
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave real.ini at k=1; the two checks below rule out both.
    IniFile(dir / "link.ini").writeString("S", "k", "2");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(fileText(real), "[S]\nk=2\n");
}

TEST(IniFile, FailedWritesNameTheFileAndLoseNothing) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.ini");
    const auto existing = dir.write("a.ini", "[S]\nk=1\n");
    struct Case {
        std::filesystem::path path;
        const char* key;
        const char* value;
    };
    // The first three paths cannot hold a file: a missing folder, a folder itself, and a path
    // below a regular file. The last two name a good file but an entry that has no form in it: a
    // value with a line break, which would spill into a second line, and an empty key.
    const Case cases[] = {
        {dir / "no such folder" / "a.ini", "k", "v"},
        {dir / "folder.ini", "k", "v"},
        {existing / "below a file.ini", "k", "v"},
        {existing, "k", "line\nbreak"},
        {existing, "", "v"},
    };
    for (const Case& c : cases) {
        try {
            IniFile(c.path).writeString("S", c.key, c.value);
            ADD_FAILURE() << "no failure for " << c.path;
        } catch (const platform::EIniFileException& error) {
            // The message is the same for a bad path and a bad entry, and names only the file.
            EXPECT_EQ(error.what(), "Unable to write to " + c.path.string());
        }
    }
    EXPECT_EQ(fileText(existing), "[S]\nk=1\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
}

TEST(IniFile, UnreadableFileIsNeverReplaced) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    TempDir dir;
    const auto path = dir.write("a.ini", "[S]\nk=1\n");
    ::chmod(path.c_str(), 0200);
    // Mode 0200 lets the owner write but not read. Reading falls back to the default, but writing
    // must throw: a replacement built without the old text would lose k=1.
    EXPECT_EQ(IniFile(path).readString("S", "k", "dflt"), "dflt");
    EXPECT_THROW(IniFile(path).writeString("S", "j", "2"), platform::EIniFileException);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(fileText(path), "[S]\nk=1\n");
}

TEST(IniFileUpdate, WritesEveryEntryInOneReplacement) {
    struct Entry {
        const char* section;
        const char* key;
        const char* value;
    };
    struct Case {
        const char* name;
        const char* before; // nullptr: no file yet
        std::vector<Entry> entries;
        const char* after;
    };
    // Sections and keys match whatever their case, and the file's spelling stays: setting A in s
    // changes the line a= in [S]. A new key goes below the others of its section, a new section
    // after a blank line, and added lines take the file's own line ends.
    const Case cases[] = {
        {"new file",
         nullptr,
         {{"S", "a", "1"}, {"S", "b", "2"}, {"T", "c", "3"}},
         "[S]\na=1\nb=2\n\n[T]\nc=3\n"},
        {"keys in place, others kept",
         "; keep\n[S]\na=old\n[T]\nx=1\n",
         {{"s", "A", "new"}, {"S", "b", "2"}, {"T", "x", "9"}},
         "; keep\n[S]\na=new\nb=2\n[T]\nx=9\n"},
        {"line ends kept",
         "[S]\r\na=1\r\n",
         {{"S", "a", "2"}, {"S", "b", "3"}},
         "[S]\r\na=2\r\nb=3\r\n"},
        {"the last of one key counts",
         "[S]\na=1\n",
         {{"S", "a", "2"}, {"S", "a", "3"}},
         "[S]\na=3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "a.ini";
        if (c.before != nullptr) {
            dir.write("a.ini", std::string(c.before));
        }
        ini_tests::ReplacementCounter replacements(path);
        // The braces matter: with parentheses this would declare a function taking an IniFile.
        IniFileUpdate update{IniFile(path)};
        for (const Entry& entry : c.entries) {
            update.setString(entry.section, entry.key, entry.value);
        }
        // The entries so far are only held by the update; commit then writes all of them, three in
        // the first case, with one replacement.
        EXPECT_EQ(replacements.take(), 0);
        update.commit();
        EXPECT_EQ(replacements.take(), 1);
        EXPECT_EQ(fileText(path), c.after);
        EXPECT_EQ(modeOf(path), 0600U);
    }
}

TEST(IniFileUpdate, AnEntryThatCannotBeWrittenFailsBeforeTheFileIsTouched) {
    TempDir dir;
    const auto path = dir.write("a.ini", "[S]\nk=1\n");
    IniFileUpdate update{IniFile(path)};
    update.setString("S", "k", "2");
    try {
        // The bad entry is refused by setString itself, not later by commit. The earlier k=2 was
        // only held, so the file still says k=1.
        update.setString("S", "j", "line\nbreak");
        ADD_FAILURE() << "no failure";
    } catch (const platform::EIniFileException& error) {
        EXPECT_EQ(error.what(), "Unable to write to " + path.string());
    }
    EXPECT_EQ(fileText(path), "[S]\nk=1\n");

    // Without entries a commit creates nothing.
    IniFileUpdate{IniFile(dir / "none.ini")}.commit();
    EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

} // namespace
