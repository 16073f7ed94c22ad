/*
 * Runs the snaptool program on snapshot files and compares its exit code, first error line and
 * printed JSON with what the files were built to hold. A test fills in a header, lets the file
 * builder lay out pages, writes the finished bytes into the fixture's temporary folder and passes
 * the path to the info verb. The builder also remembers the page offsets, so the links that
 * snaptool reports can be checked against the real layout. Damaged files come from patching or
 * cutting finished bytes. The last tests need no file and check argument handling and the help
 * text.
 */
#include "tests/support/RunProgram.h"
#include "tests/support/SnapshotBytes.h"
#include "tests/support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace {

using testing_support::HeaderSpec;
using testing_support::ProgramResult;
using testing_support::SnapshotFileBuilder;

ProgramResult snaptool(const std::vector<std::string>& args) {
    return testing_support::runProgram(SNAPTOOL_PATH, args);
}

// The whole of standard output must be one JSON document, as Qt reports trailing text as an error
// too. The check is not fatal, because ASSERT macros need a void function: on bad output the
// caller gets an empty object, whose lookups give 0 or empty strings.
QJsonObject parsed(const ProgramResult& result) {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out;
    return document.object();
}

/// The options (-x, --long) that `text` names.
std::set<std::string> optionsIn(const std::string& text) {
    // A dash counts only at the start or after white space, "[" or "|", so "read-only" yields no
    // option, while "[-j N|--page N]" yields -j and --page.
    static const std::regex option(R"((^|[\s\[|])(--?[a-z][a-z-]*))");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        // Group 2 is the option without the character before it.
        found.insert((*it)[2]);
    }
    return found;
}

/// The lines of snaptool's --help that describe `verb`: each of its synopses and the lines
/// indented under them.
std::string helpOfVerb(const std::string& help, const std::string& verb) {
    std::istringstream lines(help);
    std::string section;
    bool inVerb = false;
    for (std::string line; std::getline(lines, line);) {
        // Exactly two spaces of indent mark a synopsis. Deeper lines match neither branch and so
        // stay with the synopsis above them.
        if (line.starts_with("  ") && !line.starts_with("   ")) {
            // The space after the verb keeps a longer verb with the same beginning from matching.
            inVerb = line.starts_with("  " + verb + " ");
        } else if (!line.starts_with("   ")) {
            // A line indented by less than two spaces, a blank one included, ends the section.
            inVerb = false;
        }
        if (inVerb) {
            section += line + "\n";
        }
    }
    return section;
}

// Signature, version, the length byte and the 20 bytes of the default title come first.
constexpr std::int32_t kPageCountOffset = 1 + 2 + 1 + 20;

class SnaptoolInfo : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        return dir.write(name, std::vector<unsigned char>(bytes.begin(), bytes.end())).string();
    }
    testing_support::TempDir dir;
};

TEST_F(SnaptoolInfo, DescribesHeaderAndPagesOfEveryVersion) {
    struct Case {
        char signature;
        std::int16_t version;
        int shownVersion;
        // When false, the file is expected to show duplex 0 and the first page's width for page 2,
        // whatever the builder was given.
        bool carriesPageSizes;
    };
    const Case cases[] = {{'Q', 0, 1101, false},   {'Y', 0, 2009, true},
                          {'Z', 2000, 2000, true}, {'Z', 2010, 2010, true},
                          {'Z', 2017, 2017, true}, {'Z', 2018, 2018, true}};
    for (const Case& c : cases) {
        HeaderSpec fields;
        fields.signature = c.signature;
        fields.version = c.version;
        // The literal is split because a hex escape takes in all hex digits that follow: "\x9342"
        // would be one escape. The bytes 93, 94 and E9 are Windows-1252 curly quotes and é, which
        // the JSON must give in UTF-8.
        fields.title = "Claim \x93"
                       "42\x94 caf\xE9";
        fields.copies = 2;
        fields.duplex = 1;
        fields.outputFile = "C:\\out.prn";
        SnapshotFileBuilder file(fields);
        // The second page swaps width and height, so a reader that reuses the first page's size is
        // told apart from one that reads each page's own.
        file.page(8.5F, 11.0F).endPage().page(11.0F, 8.5F).endPage();
        const auto result = snaptool({"info", write("v.VFP", file.finish())});
        SCOPED_TRACE(c.shownVersion);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const QJsonObject info = parsed(result);
        EXPECT_EQ(info["version"].toInt(), c.shownVersion);
        // Below 2010 the title set above is not expected back: versions 1101, 2000 and 2009 show
        // the default one.
        EXPECT_EQ(info["title"].toString().toStdString(), c.shownVersion >= 2010
                                                              ? "Claim \xE2\x80\x9C"
                                                                "42\xE2\x80\x9D caf\xC3\xA9"
                                                              : "Vellumcrafter Report");
        EXPECT_EQ(info["pageCount"].toInt(), 2);
        EXPECT_EQ(info["copies"].toInt(), 2);
        EXPECT_EQ(info["duplex"].toInt(), c.carriesPageSizes ? 1 : 0);
        EXPECT_EQ(info["outputFile"].toString(), "C:\\out.prn");
        EXPECT_EQ(info["unprintable"].toArray().size(), 4);
        const QJsonArray pages = info["pages"].toArray();
        ASSERT_EQ(pages.size(), 2);
        const QJsonObject second = pages[1].toObject();
        EXPECT_EQ(second["number"].toInt(), 2);
        EXPECT_EQ(second["offset"].toInt(), file.pages[1]);
        EXPECT_EQ(second["prev"].toInt(), file.pages[0]);
        // A next link of 0 marks the last page of the chain.
        EXPECT_EQ(second["next"].toInt(), 0);
        EXPECT_DOUBLE_EQ(second["width"].toDouble(), c.carriesPageSizes ? 11.0 : 8.5);
    }
}

TEST_F(SnaptoolInfo, ExpandsTheTokensInTheHeadersTexts) {
    // Macros 8 and 9 are the run's page range; no variable is known while the header is read.
    struct Case {
        std::string title;
        std::string outputFile;
        std::string shownTitle;
        std::string shownOutputFile;
    };
    // The second title's variable expands to nothing, leaving "Total: !". The third shows that
    // text around a token is still converted: byte E9 becomes C3 A9 while the token becomes 1.
    const Case cases[] = {
        {"Pages \xFD$RPCM08 to \xFD$RPCM09", "C:\\out\\\xFD$RPCM08.prn", "Pages 1 to 9999",
         "C:\\out\\1.prn"},
        {"Total: \xFD$RPCV\xFCsum\xFB!", "plain.prn", "Total: !", "plain.prn"},
        {"Caf\xE9 \xFD$RPCM08", "", "Caf\xC3\xA9 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownTitle);
        HeaderSpec fields;
        fields.title = c.title;
        fields.outputFile = c.outputFile;
        SnapshotFileBuilder file(fields);
        file.emptyPages(1);
        const auto result = snaptool({"info", write("tokens.VFP", file.finish())});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const QJsonObject info = parsed(result);
        EXPECT_EQ(info["title"].toString().toStdString(), c.shownTitle);
        EXPECT_EQ(info["outputFile"].toString().toStdString(), c.shownOutputFile);
    }

    // A macro token whose number is no number fails as it does in a preview.
    HeaderSpec fields;
    fields.title = "Bad \xFD$RPCMxy";
    SnapshotFileBuilder file(fields);
    file.emptyPages(1);
    const auto result = snaptool({"info", write("badtoken.VFP", file.finish())});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.firstErrorLine(), "'xy' is not a valid integer value");
    // Nothing may reach standard output on failure, so a caller never gets half a JSON object.
    EXPECT_TRUE(result.out.empty());
}

TEST_F(SnaptoolInfo, HandlesLongTitlesAndManyPages) {
    HeaderSpec fields;
    // A length of 16383 does not fit in a single byte, so this header is laid out differently from
    // the one kPageCountOffset describes.
    fields.title = std::string(16383, 'L');
    SnapshotFileBuilder file(fields);
    file.emptyPages(3000);
    const auto result = snaptool({"info", write("many.VFP", file.finish())});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QJsonObject info = parsed(result);
    EXPECT_EQ(info["title"].toString().size(), 16383);
    EXPECT_EQ(info["pageCount"].toInt(), 3000);
    const QJsonArray pages = info["pages"].toArray();
    ASSERT_EQ(pages.size(), 3000);
    // The last page's offset comes out right only if the walk kept its place through all the links
    // before it.
    EXPECT_EQ(pages[2999].toObject()["offset"].toInt(), file.pages.back());
}

TEST_F(SnaptoolInfo, StopsAtTheEndOfAChainShorterThanTheCount) {
    // The title must stay the default one, since kPageCountOffset (1 + 2 + 1 + 20 = 24) counts on
    // its 20 bytes.
    HeaderSpec fields;
    SnapshotFileBuilder file(fields);
    file.emptyPages(2);
    auto bytes = file.finish(false);
    // The finished bytes go back into the builder's buffer because the patch functions work on
    // that buffer.
    file.out.bytes = bytes;
    file.out.patchI16(kPageCountOffset, 9); // the header claims nine pages
    const auto result = snaptool({"info", write("short.VFP", file.out.bytes)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QJsonObject info = parsed(result);
    // The count is reported as the header claims it, while the page list holds just the pages that
    // were found.
    EXPECT_EQ(info["pageCount"].toInt(), 9);
    EXPECT_EQ(info["pages"].toArray().size(), 2);
}

TEST_F(SnaptoolInfo, BadFilesEndWithTheSystemsMessage) {
    SnapshotFileBuilder good;
    good.emptyPages(3);
    const auto bytes = good.finish();
    auto looping = bytes;
    // This second builder serves only for its patch functions; the page offsets come from `good`,
    // whose bytes it holds.
    SnapshotFileBuilder loop;
    loop.out.bytes = looping;
    loop.out.patchI32(good.pages[2] + 5, good.pages[1]); // page 3's next link leads back to page 2
    loop.out.patchI16(kPageCountOffset, 5);              // so that the walk follows it

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // 'P' is none of the signatures Q, Y and Z. The cut header ends after 10 bytes, inside the
    // title text that starts at offset 4.
    const Case cases[] = {
        {"not a snapshot", {'P', 'K', 3, 4}, "Unexpected header code found in report file."},
        {"empty file", {}, "Stream read error"},
        {"cut header", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10),
         "Stream read error"},
        {"looping links", loop.out.bytes, "Unexpected code found in report file."},
    };
    for (const Case& c : cases) {
        const auto result = snaptool({"info", write("bad.VFP", c.bytes)});
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_EQ(result.firstErrorLine(), c.message) << c.what;
        EXPECT_TRUE(result.out.empty()) << c.what;
    }

    // The file is never created, and the message must repeat the path exactly as it was passed.
    const std::string missing = (dir / "missing.VFP").string();
    const auto result = snaptool({"info", missing});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.firstErrorLine(), "Error initializing input stream \"" + missing + "\"");
}

TEST_F(SnaptoolInfo, DescribesTheBuiltInPrintout) {
    const auto result = snaptool({"info", "--builtin"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QJsonObject info = parsed(result);
    EXPECT_EQ(info["version"].toInt(), 2017);
    EXPECT_EQ(info["title"].toString(), "Vellumcrafter Report");
    EXPECT_EQ(info["pageCount"].toInt(), 1);
    EXPECT_DOUBLE_EQ(info["pageWidth"].toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(info["pageHeight"].toDouble(), 11.0);
    EXPECT_EQ(info["pages"].toArray().size(), 1);
}

// Exit code 2 stands for arguments that cannot be used, apart from the 1 that an unreadable file
// gives.
TEST(Snaptool, RejectsUnusableArguments) {
    EXPECT_EQ(snaptool({}).exitCode, 2);
    EXPECT_EQ(snaptool({"frobnicate"}).exitCode, 2);
    EXPECT_EQ(snaptool({"info"}).exitCode, 2);
    EXPECT_EQ(snaptool({"--help"}).exitCode, 0);
}

// --help names every option that a verb's own usage names, under that verb.
TEST(Snaptool, HelpNamesEveryOptionOfEachVerb) {
    const ProgramResult help = snaptool({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    for (const std::string verb : {"info", "expand", "picture", "text", "render", "pdf", "grep"}) {
        SCOPED_TRACE(verb);
        // A verb without its input is a usage error, which makes snaptool print that verb's own
        // synopsis on standard error.
        const ProgramResult usage = snaptool({verb});
        ASSERT_EQ(usage.exitCode, 2);
        // The search for options starts at the synopsis, so that one named in an error message
        // before it does not count.
        const std::size_t synopsis = usage.err.find("usage: ");
        ASSERT_NE(synopsis, std::string::npos) << usage.err;
        const std::string described = helpOfVerb(help.out, verb);
        // Without this check, a verb missing from the help would pass if its usage named no
        // options.
        EXPECT_FALSE(described.empty()) << help.out;
        const std::set<std::string> helped = optionsIn(described);
        for (const std::string& option : optionsIn(usage.err.substr(synopsis))) {
            EXPECT_TRUE(helped.contains(option)) << option << " is missing from:\n" << described;
        }
    }
}

} // namespace
