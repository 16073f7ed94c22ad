/*
 * Runs the snaptool program as a child process on snapshot files and checks its exit code, its two
 * output streams and the files it leaves behind. Test pages are drawn by small functions into a
 * filer, saved as .vfp files in the fixture's temporary folder, and then passed to snaptool by
 * path; other tests use stored fixtures or the built-in printout. Damaged inputs come from editing
 * the bytes of a good snapshot. Rendered PNG files are loaded back and compared by pixel, by size
 * or with a reference render. Across the tests, exit code 0 means done, 1 a failure while working
 * and 2 a command line that was refused.
 */
#include "tests/snapshot/FiledSnapshot.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; it is handed to posix_spawn so that the
// child gets the same environment as the tests.
extern char** environ;

namespace {

using testing_support::ProgramResult;

ProgramResult snaptool(const std::vector<std::string>& args) {
    return testing_support::runProgram(SNAPTOOL_PATH, args);
}

/// Runs snaptool with its standard output and error on a terminal; gives all it wrote there.
ProgramResult snaptoolOnTerminal(const std::vector<std::string>& args) {
    int terminal = -1;
    int device = -1;
    // openpty gives two connected ends: the child writes to `device`, which looks like a terminal
    // to it, and the test reads the same bytes from `terminal`.
    if (openpty(&terminal, &device, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("no terminal");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 1 and 2 both become the terminal device, so the two streams arrive
    // mixed in the order they were written. Standard input is left as the test process has it.
    posix_spawn_file_actions_adddup2(&actions, device, 1);
    posix_spawn_file_actions_adddup2(&actions, device, 2);
    // The reading end belongs to the parent alone; the child has no use for it.
    posix_spawn_file_actions_addclose(&actions, terminal);
    std::vector<char*> argv{const_cast<char*>(SNAPTOOL_PATH)};
    for (const std::string& arg : args) {
        // The array borrows the strings' own storage, so `args` must stay alive and unchanged
        // until posix_spawn has returned. posix_spawn takes pointers to non-const char, hence the
        // casts.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    // The argument array must end with a null pointer, which is how its length is found.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, SNAPTOOL_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its copy of the device before reading. While any copy is open the
    // terminal does not report its end, and the read loop below would wait forever after the child
    // has exited.
    close(device);
    ProgramResult result;
    if (spawned != 0) {
        close(terminal);
        throw std::runtime_error("cannot start snaptool");
    }
    char buffer[4096];
    // The loop ends on zero or on an error. On Linux, reading after the last device end has closed
    // fails with EIO instead of giving zero, so an error is the normal end here.
    for (ssize_t got = 0; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
        // Both streams land in `err`; `out` stays empty for a run on a terminal.
        result.err.append(buffer, static_cast<std::size_t>(got));
    }
    close(terminal);
    int status = 0;
    // Waiting comes after the terminal is drained: a child that fills the terminal's buffer blocks
    // until somebody reads, so waiting first could hang both processes.
    waitpid(pid, &status, 0);
    // A child ended by a signal gets the shell's convention of 128 plus the signal number, for
    // example 139 for signal 11, which keeps it apart from the exit codes 0, 1 and 2 the tests
    // expect.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

/// `bytes` with the text record that draws `text` turned into an invalid code.
std::vector<unsigned char> withBadRecordAt(std::vector<unsigned char> bytes,
                                           const std::string& text) {
    // Takes the first occurrence, so the text must be present in the snapshot and must not appear
    // earlier in another record. The parameter is a copy, so the caller's bytes stay good for
    // further cases.
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    // Record code, f32 line position and the length byte come before the text.
    *(at - 6) = 0;
    return bytes;
}

/// `bytes` cut off in the middle of `text`.
std::vector<unsigned char> cutAt(std::vector<unsigned char> bytes, const std::string& text) {
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    // Two characters of the text are kept. For "the fault" the file ends after "th" while the
    // length byte still announces nine characters, so the reader runs out of data inside the
    // record.
    bytes.erase(at + 2, bytes.end());
    return bytes;
}

// googletest builds a new fixture object for each test, so files written by one test are not in
// the `dir` of another.
class SnaptoolReplay : public ::testing::Test {
protected:
    /// A snapshot of the pages drawn by `pages`, each `width` × `height` inches.
    std::string write(const std::string& name,
                      const std::vector<std::function<void(snapshot::TReportFiler&)>>& pages,
                      double width = 8.5, double height = 11) {
        return dir
            .write(name,
                   testing_support::filedSnapshot(
                       {.pageWidth = width, .pageHeight = height}, static_cast<int>(pages.size()),
                       [&pages](snapshot::TReportFiler& filer, int page) {
                           // The filer numbers pages from 1 while the vector starts at 0. The page
                           // count passed above is the vector's size, so `at` stays in range for
                           // pages 1 to that count.
                           pages.at(page - 1)(filer);
                       }))
            .string();
    }
    testing_support::TempDir dir;
};

// Covers the cases where the filed text differs from the printed one: a single-byte accented
// letter that comes out as UTF-8, control bytes inside a string, a text for another destination,
// and page number fields.
void textPage(snapshot::TReportFiler& r) {
    r.SetLineY(1);
    r.TextFromLeft("Caf\xE9 au lait", 1);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, \x01B1 would be read as a single escape. The output shows "Net Total", so the
    // bytes from \x01 to \x04 are not printed.
    r.TextCentered("Net \x01"
                   "B1\x04"
                   "Total",
                   4);
    // The destination set here holds until AnyDestination. The text between the two calls must be
    // absent from snaptool's text output, which follows the preview.
    r.OnlyPrinter();
    r.TextFromLeft("for printers only", 1);
    r.AnyDestination();
    // The two fields are filled in at replay: on page 1 of a two-page snapshot the line becomes
    // "Page 1 of 2".
    r.TextToRight("Page \xFD$RPCM11 of \xFD$RPCM10", 7);
}

// The counterpart of the printer-only text: these preview-only texts must show up in the output,
// along with justified text and text in a rectangle.
void secondPage(snapshot::TReportFiler& r) {
    r.OnlyPreview();
    r.TextJustified("spread out", 1, 3);
    r.TextRect({{1, 2}, {3, 2.5}}, 1, 2.4, "in a box");
}

TEST_F(SnaptoolReplay, PrintsEachPagesTextsAsThePreviewDrawsThem) {
    const std::string file = write("texts.vfp", {textPage, secondPage});
    const ProgramResult all = snaptool({"text", file});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, "page 1\nCafé au lait\nNet Total\nPage 1 of 2\n"
                       "page 2\nspread out\nin a box\n");

    const ProgramResult second = snaptool({"text", file, "--page", "2"});
    EXPECT_EQ(second.out, "page 2\nspread out\nin a box\n");

    // A page past the end plays the last page, as the preview shows it, and says so.
    const ProgramResult past = snaptool({"text", file, "--page", "7"});
    EXPECT_EQ(past.exitCode, 0) << past.err;
    EXPECT_EQ(past.out, "page 2\nspread out\nin a box\n");
}

TEST_F(SnaptoolReplay, ReportsFailuresWithTheSystemsMessageFirst) {
    const std::string file = write("texts.vfp", {textPage});
    std::vector<unsigned char> bytes = testing_support::readFile(file);
    // Dropping the last 12 bytes leaves a file that opens normally and fails only once reading
    // gets to the end, unlike the missing file below, which fails on opening.
    bytes.resize(bytes.size() - 12);
    const std::string cut = dir.write("cut.vfp", bytes).string();

    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {{"text", cut}, "Stream read error"},
        {{"render", cut, "-o", (dir.path() / "cut.png").string()}, "Stream read error"},
        {{"text", (dir.path() / "missing.vfp").string()},
         "Error initializing input stream \"" + (dir.path() / "missing.vfp").string() + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ProgramResult result = snaptool(c.args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.firstErrorLine(), c.firstLine);
    }
    // Command line errors give 2 even though the input file is good, so a script can tell them
    // from failures of the input, which give 1.
    EXPECT_EQ(snaptool({"render", file}).exitCode, 2); // no output named
    EXPECT_EQ(snaptool({"render", file, "--dpi", "0", "-o", "x.png"}).exitCode, 2);
}

TEST_F(SnaptoolReplay, AFailingPageLeavesWhatWasPlayedBeforeTheFault) {
    // Page 2 has one text before the fault and one after it. The first must be printed and the
    // last must not, which shows that output follows replay up to the bad record and then stops.
    const std::string file = write("texts.vfp", {textPage, [](snapshot::TReportFiler& r) {
                                                     r.SetLineY(1);
                                                     r.TextFromLeft("first on two", 1);
                                                     r.TextFromLeft("the fault", 1);
                                                     r.TextFromLeft("never played", 1);
                                                 }});
    const std::vector<unsigned char> bytes = testing_support::readFile(file);
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        std::string message;
    } cases[] = {
        {"bad record", withBadRecordAt(bytes, "the fault"),
         "Unexpected code found in report file."},
        {"cut file", cutAt(bytes, "the fault"), "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = dir.write("damaged.vfp", c.bytes).string();
        const ProgramResult result = snaptool({"text", damaged});
        EXPECT_EQ(result.exitCode, 1);
        // The whole of page 1 and the start of page 2 stay on standard output although the exit
        // code is 1; text output is not held back until the run succeeds.
        EXPECT_EQ(result.out, "page 1\nCafé au lait\nNet Total\nPage 1 of 2\n"
                              "page 2\nfirst on two\n");
        EXPECT_EQ(result.firstErrorLine(), c.message);

        // A PDF is written whole or not at all: nothing under the name, no file left over,
        // and a file that was there before stays as it was.
        const auto pdf = dir.path() / "out.pdf";
        const ProgramResult none = snaptool({"pdf", damaged, "-o", pdf.string()});
        EXPECT_EQ(none.exitCode, 1);
        EXPECT_EQ(none.firstErrorLine(), c.message);
        EXPECT_FALSE(std::filesystem::exists(pdf));
        dir.write("out.pdf", std::string("the earlier PDF"));
        EXPECT_EQ(snaptool({"pdf", damaged, "-o", pdf.string()}).exitCode, 1);
        const auto kept = testing_support::readFile(pdf);
        EXPECT_TRUE(std::string(kept.begin(), kept.end()) == "the earlier PDF");
        // The planted PDF has to go before the folder is scanned, since the scan accepts only .vfp
        // files, and before the next case, which starts by expecting no PDF under that name.
        std::filesystem::remove(pdf);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_TRUE(entry.path().extension() == ".vfp") << entry.path();
        }
    }
}

// One resolution and zoom with the pixel positions they must give. Pixels per inch are dpi × zoom
// / 100; at 96 dpi and 200 percent that is 192, so the 2 × 1 inch page is 384 × 192 and the box
// from 0.5 to 1.5 inches spans 96 to 288.
struct RenderCase {
    int dpi;
    int zoom;
    int width, height;            // the bitmap
    int left, top, right, bottom; // the filled rectangle, right and bottom exclusive
};

class SnaptoolRender : public SnaptoolReplay, public testing::WithParamInterface<RenderCase> {};

TEST_P(SnaptoolRender, DrawsThePageInItsFrameAtTheResolutionAndZoom) {
    const RenderCase& c = GetParam();
    const std::string file = write("box.vfp", {[](snapshot::TReportFiler& r) {
                                       // The filer's colours hold blue in the high byte and red in
                                       // the low one, the reverse of the pixel values read back
                                       // below, where the same blue is 0x0000FF.
                                       r.SetBrushColor(0xFF0000); // blue
                                       r.FillRect({{0.5, 0.25}, {1.5, 0.75}});
                                   }},
                                   2, 1);
    const std::string png = (dir.path() / "box.png").string();
    const ProgramResult result = snaptool({"render", file, "--dpi", std::to_string(c.dpi), "--zoom",
                                           std::to_string(c.zoom), "-o", png});
    // Stops the test at once on failure, because the pixel checks below mean nothing without an
    // image of the right size.
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    const auto at = [&](int x, int y) {
        // Masks off the alpha byte that QImage puts on top, leaving plain red, green and blue.
        return image.pixel(x, y) & 0xFFFFFF;
    };
    constexpr unsigned kBlack = 0x000000, kWhite = 0xFFFFFF, kBlue = 0x0000FF;
    // The frame.
    EXPECT_EQ(at(0, 0), kBlack);
    // Together with the corner above, these pixels check that the frame lies on the outermost
    // pixels of the bitmap; the white pixel at (1, 1) shows it is one pixel thick whatever the
    // zoom.
    EXPECT_EQ(at(c.width - 1, c.height / 2), kBlack);
    EXPECT_EQ(at(c.width / 2, c.height - 1), kBlack);
    EXPECT_EQ(at(1, 1), kWhite);
    // The rectangle's edges, exactly.
    EXPECT_EQ(at(c.left, c.top), kBlue);
    EXPECT_EQ(at(c.right - 1, c.bottom - 1), kBlue);
    // These four pixels lie just outside the box, one per side, while the two above are its
    // opposite corners inside. A shift of a single pixel on any side therefore fails a check.
    EXPECT_EQ(at(c.left - 1, c.top), kWhite);
    EXPECT_EQ(at(c.left, c.top - 1), kWhite);
    EXPECT_EQ(at(c.right, c.bottom - 1), kWhite);
    EXPECT_EQ(at(c.right - 1, c.bottom), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnaptoolRender,
                         testing::Values(RenderCase{96, 100, 192, 96, 48, 24, 144, 72},
                                         RenderCase{300, 100, 600, 300, 150, 75, 450, 225},
                                         // 37.5 and 112.5 pixels round to the even neighbours
                                         RenderCase{300, 50, 300, 150, 75, 38, 225, 112},
                                         RenderCase{96, 200, 384, 192, 96, 48, 288, 144}));

/// Three pages of 2 × 1 inches, each with a box of its own colour at its own place.
void colouredPage(snapshot::TReportFiler& r, int page) {
    // In the filer's byte order these are red, green and blue. The table has three entries, so
    // `page` must be from 1 to 3.
    const std::int32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
    r.SetBrushColor(colours[page - 1]);
    // The box moves right by a quarter inch per page: page 1 has it from 0.25 to 0.75 inches, page
    // 3 from 0.75 to 1.25. Pages mixed up by parallel jobs thus differ in place as well as in
    // colour.
    r.FillRect({{0.25 * page, 0.25}, {0.25 * page + 0.5, 0.75}});
    r.SetLineY(0.5);
    // The page number makes the text unique within the snapshot, which lets withBadRecordAt damage
    // one chosen page.
    r.TextFromLeft("Sheet " + std::to_string(page), 1);
}

class SnaptoolRenderPages : public SnaptoolReplay {
protected:
    // The name matters to tests that use %n in the output pattern, since it turns up in the names
    // of the files written.
    std::string threePages(const std::string& name = "three.vfp") {
        return write(name,
                     {[](snapshot::TReportFiler& r) { colouredPage(r, 1); },
                      [](snapshot::TReportFiler& r) { colouredPage(r, 2); },
                      [](snapshot::TReportFiler& r) {
                          colouredPage(r, 3);
                      }},
                     2, 1);
    }
    /// The PNG files in the folder `out`, by name.
    static std::vector<std::string> filesIn(const std::filesystem::path& out) {
        std::vector<std::string> names;
        // Entries are taken whatever their extension, as some patterns give names without .png; a
        // leftover file of another kind would show up as well.
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no particular order, so the names are sorted to make them
        // comparable with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SnaptoolRenderPages, EverySelectedPageAsARenderOfThatPageAlone) {
    const std::string file = threePages();
    // Reference images, one per page, each from its own run. The multi-page runs below must match
    // them exactly, so neither the number of jobs nor the pages drawn before may change a picture.
    std::vector<QImage> alone;
    for (int page = 1; page <= 3; ++page) {
        const std::string png = (dir.path() / ("alone" + std::to_string(page) + ".png")).string();
        ASSERT_EQ(snaptool({"render", file, "--page", std::to_string(page), "--dpi", "150",
                            "--zoom", "50", "-o", png})
                      .exitCode,
                  0);
        alone.emplace_back(QString::fromStdString(png));
    }
    // The selections cover a list out of order, a word, an open range and job counts below, equal
    // to and above the number of pages. `pages` is given in ascending order.
    const struct {
        std::string selection;
        std::string jobs;
        std::vector<int> pages;
    } cases[] = {
        {"ALL", "1", {1, 2, 3}}, {"ALL", "3", {1, 2, 3}}, {"3,1", "2", {1, 3}},
        {"EVEN", "8", {2}},      {"2-,R", "1", {2, 3}},   {"", "2", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection + " -j " + c.jobs);
        const auto out = dir.path() / "out";
        // Starting from an empty folder keeps files of the previous selection from being counted
        // as results of this one.
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        const ProgramResult result =
            snaptool({"render", file, "--pages", c.selection, "-j", c.jobs, "--dpi", "150",
                      "--zoom", "50", "-o", (out / "page-%03d.png").string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, ""); // no progress line off a terminal
        std::vector<std::string> expected;
        for (const int page : c.pages) {
            // Matches %03d for one-digit pages: page 2 gives "page-002.png".
            expected.push_back("page-00" + std::to_string(page) + ".png");
            const QImage image(QString::fromStdString((out / expected.back()).string()));
            EXPECT_EQ(image, alone[static_cast<std::size_t>(page - 1)]) << page;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesIn(out), expected);
    }
}

// A page past the end writes the last page, as the preview shows it, and says so.
TEST_F(SnaptoolRenderPages, SaysWhichPageItWroteWhenItIsNotTheOneAskedFor) {
    const std::string file = threePages();
    const std::string lastPage = (dir.path() / "last.png").string();
    ASSERT_EQ(snaptool({"render", file, "--page", "3", "--dpi", "20", "-o", lastPage}).exitCode, 0);
    // A page beyond the end is a notice, not a failure: the exit code stays 0, the message goes to
    // standard error and the file requested holds page 3. Existing pages must give no message.
    const struct {
        std::string page;
        bool lastWritten;
        std::string message;
    } cases[] = {
        {"1", false, ""},
        {"3", true, ""},
        {"4", true, "snaptool: the snapshot has no page 4; page 3 was written\n"},
        {"65535", true, "snaptool: the snapshot has no page 65535; page 3 was written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("--page " + c.page);
        const std::string png = (dir.path() / ("page" + c.page + ".png")).string();
        const ProgramResult result =
            snaptool({"render", file, "--page", c.page, "--dpi", "20", "-o", png});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, c.message);
        if (c.lastWritten) {
            EXPECT_EQ(QImage(QString::fromStdString(png)),
                      QImage(QString::fromStdString(lastPage)));
        }
    }
}

TEST_F(SnaptoolRenderPages, TheFileNamesFollowThePatternsConversion) {
    const std::string file = threePages();
    // The number follows printf's rules for flags and width. In "a% 03d.png" the space flag takes
    // the sign's place and zeros fill up to width three, giving " 02"; in "%-05d.png" left
    // alignment overrides the zero flag, giving "2" and four spaces. A doubled percent sign is a
    // literal one, so "%%n" stays "%n".
    const struct {
        std::string pattern;
        std::string second; // the name of page 2's file
    } cases[] = {
        {"p%d.png", "p2.png"},
        {"p%03d.png", "p002.png"},
        {"%-3d.png", "2  .png"},
        {"%+d%%.png", "+2%.png"},
        {"%4i.png", "   2.png"},
        {"%%d-%d", "%d-2"},
        {"a% 03d.png", "a 02.png"},
        {"%-05d.png", "2    .png"},
        // %n is the input's name.
        {"p%d%n.png", "p2three.png"},
        {"%n-%%n-%02d", "three-%n-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto out = dir.path() / "out";
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        const ProgramResult result = snaptool(
            {"render", file, "--pages", "2", "--dpi", "20", "-o", (out / c.pattern).string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(filesIn(out), std::vector<std::string>{c.second});
    }
}

TEST_F(SnaptoolRenderPages, RefusesPatternsWithoutExactlyOneNumberConversion) {
    const std::string file = threePages();
    const auto out = dir.path() / "out";
    std::filesystem::create_directory(out);
    // Refused here are patterns with no page number, with two, with other conversion types, with a
    // precision, position, star or unsupported flag, with a width of 100, and with a stray percent
    // sign. %n alone does not count as a number, and it does not hide a bad %m after a good %d.
    const char* patterns[] = {
        "page.png", "p%d-%d.png", "p%s.png",  "p%n.png",   "p%.3d.png",  "p%1$d.png",
        "p%ld.png", "p%x.png",    "p%d%.png", "p%",        "p%100d.png", "p%*d.png",
        "p%#d.png", "%%.png",     "p%'d.png", "p%d%m.png",
    };
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        const ProgramResult result =
            snaptool({"render", file, "--pages", "1", "-o", (out / pattern).string()});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.firstErrorLine().starts_with("snaptool: ")) << result.err;
    }
    EXPECT_TRUE(filesIn(out).empty());

    const std::string png = (out / "p%d.png").string();
    // The page options exclude each other, -j needs a number of at least one, and -j is accepted
    // only together with --pages.
    const std::vector<std::string> unusable[] = {
        {"render", file, "--pages", "1", "--page", "1", "-o", png},
        {"render", file, "--pages", "1", "-j", "0", "-o", png},
        {"render", file, "--pages", "1", "-j", "many", "-o", png},
        {"render", file, "-j", "2", "-o", png},
    };
    for (const auto& args : unusable) {
        // Element 4 exists in each row and serves only to label a failure.
        EXPECT_EQ(snaptool(args).exitCode, 2) << args[4];
    }
    EXPECT_TRUE(filesIn(out).empty());
}

TEST_F(SnaptoolRenderPages, AFailingPageStopsTheRunAndKeepsThePagesDone) {
    const std::string file = threePages();
    // Only page 2 is damaged, so page 1 can be finished before the fault and page 3 comes after
    // it.
    const std::string broken =
        dir.write("broken.vfp", withBadRecordAt(testing_support::readFile(file), "Sheet 2"))
            .string();
    const auto out = dir.path() / "out";
    std::filesystem::create_directory(out);
    const std::string pattern = (out / "page-%d.png").string();

    const ProgramResult failed =
        snaptool({"render", broken, "--pages", "ALL", "-j", "1", "-o", pattern});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.firstErrorLine(), "Unexpected code found in report file.");
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"page-1.png"});

    // A wrong selection counts as a failure with code 1, not as a refused command line. Page 7 of
    // a three-page snapshot selects nothing here, while --page 7 would fall back to the last page.
    // The bad value is reported in capitals.
    const struct {
        std::string selection;
        std::string message;
    } selections[] = {
        {"1,x", "'X' is not a valid integer value"},
        {"7", "No page is selected."},
    };
    for (const auto& c : selections) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        const ProgramResult result =
            snaptool({"render", file, "--pages", c.selection, "-o", pattern});
        EXPECT_EQ(result.exitCode, 1) << c.selection;
        EXPECT_EQ(result.firstErrorLine(), c.message);
        EXPECT_TRUE(filesIn(out).empty()) << c.selection;
    }

    const std::string missing = (dir.path() / "missing.vfp").string();
    const ProgramResult none = snaptool({"render", missing, "--pages", "ALL", "-o", pattern});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.firstErrorLine(), "Error initializing input stream \"" + missing + "\"");

    // The folder "none" is not created beforehand. The message must name the final file, with the
    // page number filled in.
    const ProgramResult noFolder = snaptool(
        {"render", file, "--pages", "2", "-o", (dir.path() / "none" / "p%d.png").string()});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_EQ(noFolder.firstErrorLine(),
              "Cannot create file \"" + (dir.path() / "none" / "p2.png").string() + "\".");
}

TEST_F(SnaptoolRenderPages, CountsThePagesOnATerminal) {
    const std::string file = threePages();
    const ProgramResult result =
        snaptoolOnTerminal({"render", file, "--pages", "ALL", "-j", "1", "--dpi", "20", "-o",
                            (dir.path() / "p%d.png").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // One line, rewritten as each page is done.
    EXPECT_EQ(result.err, "\rpage 1 of 3\rpage 2 of 3\rpage 3 of 3\r\n") << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "p3.png"));
}

// With several inputs the line advances once per file, and the pages add up over the batch: two
// pages from each file give 2 and then 4. The %n in the pattern keeps the two inputs from writing
// to the same names.
TEST_F(SnaptoolRenderPages, CountsTheFilesAndPagesOfABatchOnATerminal) {
    const std::string first = threePages("first.vfp");
    const std::string second = threePages("second.vfp");
    const ProgramResult result =
        snaptoolOnTerminal({"render", first, second, "--pages", "1-2", "-j", "1", "--dpi", "20",
                            "-o", (dir.path() / "%n-%d.png").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "\rfile 1 of 2, 2 pages\rfile 2 of 2, 4 pages\r\n") << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "second-2.png"));
}

TEST_F(SnaptoolReplay, WritesToPipesAndReportsAFullDisk) {
    // A pipe cannot be replaced by a finished file: it is written directly.
    const std::string tool = SNAPTOOL_PATH;
    const auto piped = dir.path() / "piped.png";
    // The shell takes the arguments after the script as $0 and $1, so both paths reach it without
    // being pasted into the script text. The exit code of a pipeline is that of cat, so the
    // picture that arrives is what shows that the render worked.
    const ProgramResult render =
        testing_support::runProgram("/bin/sh", {"-c",
                                                "\"$0\" render --builtin --dpi 10 -o "
                                                "/dev/stdout | cat > \"$1\"",
                                                tool, piped.string()});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    // The built-in page is 8.5 × 11 inches, which at 10 dpi gives 85 × 110 pixels.
    EXPECT_EQ(QImage(QString::fromStdString(piped.string())).size(), QSize(85, 110));

    const auto pipedPdf = dir.path() / "piped.pdf";
    const ProgramResult pdf = testing_support::runProgram(
        "/bin/sh",
        {"-c", "\"$0\" pdf --builtin -o /dev/stdout | cat > \"$1\"", tool, pipedPdf.string()});
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    std::ifstream pdfFile(pipedPdf, std::ios::binary);
    std::string pdfStart(5, '\0');
    pdfFile.read(pdfStart.data(), 5);
    EXPECT_EQ(pdfStart, "%PDF-");

    const ProgramResult full =
        testing_support::runProgram("/bin/sh", {"-c", "\"$0\" text --builtin > /dev/full", tool});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.firstErrorLine(), "Stream write error");
}

TEST_F(SnaptoolReplay, RendersTheBuiltInPrintout) {
    const std::string png = (dir.path() / "builtin.png").string();
    const ProgramResult result = snaptool({"render", "--builtin", "--zoom", "50", "-o", png});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(png));
    // Without --dpi the resolution is 96: 8.5 × 96 at 50 percent is 408 and 11 × 96 at 50 percent
    // is 528.
    EXPECT_EQ(image.size(), QSize(408, 528));
    const ProgramResult text = snaptool({"text", "--builtin"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.starts_with("page 1\n")) << text.out;
}

// Gives the path of a snapshot stored in the source tree, unlike the files the fixture writes for
// a single test.
std::string hostile(const std::string& name) {
    return (testing_support::sourceDir() / "tests/fixtures/snapshots" / name).string();
}

TEST_F(SnaptoolReplay, PagesTooLargeForABitmapAreRefusedBeforeAnythingIsAllocated) {
    const std::string png = (dir.path() / "page.png").string();
    // The limits apply to the final pixel size, after dpi and zoom. At 300 dpi and 30 percent a
    // side is 300 × 90 = 27,000 pixels, still 729 million in all; at 1200 dpi it is 360,000. The
    // accepted case stands last because the image it writes is the one examined after the loop.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string firstErrorLine;
    } cases[] = {
        // 28,800 pixels a side: within the side bound, but 829 million pixels.
        {{"render", hostile("page-300-inches.vfp"), "-o", png}, 1, "Page size out of range."},
        {{"render", hostile("page-300-inches.vfp"), "--dpi", "300", "--zoom", "30", "-o", png},
         1,
         "Page size out of range."},
        // Beyond the side bound.
        {{"render", hostile("page-300-inches.vfp"), "--dpi", "1200", "-o", png},
         1,
         "Page size out of range."},
        // 1,440 pixels a side.
        {{"render", hostile("page-300-inches.vfp"), "--zoom", "5", "-o", png}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramResult result = snaptool(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.firstErrorLine(), c.firstErrorLine);
    }
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(1440, 1440));
}

TEST_F(SnaptoolReplay, ReadingTextsPaysForNoPixels) {
    // The first file is the one whose render at the default resolution is refused for its size,
    // yet its texts must come out in full, second page included. The second must give the texts on
    // both sides of a huge brush copy.
    const struct {
        std::string file;
        std::string texts;
    } cases[] = {
        {"page-300-inches.vfp", "page 1\nA page of 300 by 300 inches\npage 2\nIts second page\n"},
        {"brush-copy-enormous-destination.vfp",
         "page 1\nBefore the brush copy\nAfter the brush copy\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramResult result = snaptool({"text", hostile(c.file)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.texts);
    }
}

TEST_F(SnaptoolReplay, ABrushCopyFarBeyondThePageDrawsTheQuartersThatShow) {
    // The bitmap's centre lies at (4, 4) inches: red, blue brush / blue brush, red around it.
    const std::string png = (dir.path() / "brush.png").string();
    const ProgramResult result =
        snaptool({"render", hostile("brush-copy-enormous-destination.vfp"), "-o", png});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(816, 1056));
    const auto at = [&](int x, int y) {
        return image.pixel(x, y) & 0xFFFFFF;
    };
    constexpr unsigned kRed = 0xFF0000, kBlue = 0x0000FF;
    // At 96 dpi the centre at 4 inches is pixel 384, so 383 and 384 lie on either side of the
    // boundary. The six points take in all four quarters, with the two red ones tested both beside
    // the centre and far from it.
    EXPECT_EQ(at(200, 300), kRed);
    EXPECT_EQ(at(383, 383), kRed);
    EXPECT_EQ(at(384, 300), kBlue);
    EXPECT_EQ(at(300, 384), kBlue);
    EXPECT_EQ(at(384, 384), kRed);
    EXPECT_EQ(at(800, 1000), kRed);

    const std::string pdf = (dir.path() / "brush.pdf").string();
    const ProgramResult asPdf =
        snaptool({"pdf", hostile("brush-copy-enormous-destination.vfp"), "-o", pdf});
    EXPECT_EQ(asPdf.exitCode, 0) << asPdf.err;
}

TEST_F(SnaptoolReplay, ABitmapThatCannotBeHadIsReportedAsOutOfMemory) {
    if (testing_support::kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    }
    // 11,520 pixels a side is within the bounds (133 million pixels, 530 MB), but not within
    // a 400 MB address space.
    const std::string png = (dir.path() / "page.png").string();
    // The limit is in kilobytes. It applies to the child process alone, so the test itself keeps
    // its memory.
    const ProgramResult result = testing_support::runProgramInAddressSpace(
        400000, SNAPTOOL_PATH,
        {"render", hostile("page-300-inches.vfp"), "--zoom", "40", "-o", png});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.firstErrorLine(), "Out of memory");
    // A render that fails for lack of memory must not leave a file under the requested name.
    EXPECT_FALSE(std::filesystem::exists(png));
}

} // namespace
