// Snapshots whose pages can be told apart once printed: page n carries a wide black bar whose
// height on the sheet gives n back, read from the job's PDF rendered in grey.
#pragma once

#include "platform/core/Stream.h"
#include "snapshot/RPFiler.h"
#include "tests/support/CupsServer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace previewer_tests {

/// Inches from the top of the sheet to the bar of page 1, and from one page's bar to the next.
inline constexpr double kFirstMarkTop = 1.0;
inline constexpr double kMarkStep = 1.6;
inline constexpr double kMarkHeight = 0.8;

/// Writes a snapshot of `pages` marked pages named `title` to `path`, with `printer` as the
/// printer settings of its header. Page `failingPage` (none when 0) breaks off after its bar:
/// a record that no snapshot has follows the bar.
inline void writeMarkedSnapshot(const std::filesystem::path& path, const std::string& title,
                                int pages, const snapshot::TSnapshotPrinterSettings& printer = {},
                                int failingPage = 0) {
    const std::string fault = "the fault";
    snapshot::TReportFiler writer;
    writer.SetFileName(path);
    writer.SetTitle(title);
    writer.SetPrinterSettings(printer);
    writer.BeginDoc();
    writer.SetBrushColor(0x000000);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) {
            writer.NewPage();
        }
        const double top = kFirstMarkTop + (page - 1) * kMarkStep;
        writer.Rectangle(1.0, top, 7.5, top + kMarkHeight);
        if (page == failingPage) {
            writer.SetLineY(top + kMarkHeight + 0.5);
            writer.TextFromLeft(fault, 1.0);
        }
    }
    writer.EndDoc();
    if (failingPage == 0) {
        return;
    }
    std::vector<unsigned char> bytes = testing_support::readFile(path);
    const auto at = std::search(bytes.begin(), bytes.end(), fault.begin(), fault.end());
    ASSERT_NE(at, bytes.end());
    // The text's record code, its f32 position and its length byte come before the text.
    *(at - 6) = 0;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

/// The page number marked on each page of `pdf`, in the order of the PDF's pages; 0 for a page
/// without a mark.
inline std::vector<int> markedPages(const std::filesystem::path& pdf) {
    constexpr int kDpi = 20;
    const testing_support::TempDir dir;
    const std::filesystem::path prefix = dir / "page";
    const testing_support::ProgramResult rendered = testing_support::runProgram(
        testing_support::FindProgram("pdftoppm"),
        {"-gray", "-r", std::to_string(kDpi), pdf.string(), prefix.string()});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err;

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        files.push_back(entry.path());
    }
    // pdftoppm pads the page numbers to one width, so the names sort in page order.
    std::ranges::sort(files);

    std::vector<int> marks;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int width = 0;
        int height = 0;
        int maximum = 0;
        in >> magic >> width >> height >> maximum;
        in.get();
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
        in.read(reinterpret_cast<char*>(pixels.data()),
                static_cast<std::streamsize>(pixels.size()));
        EXPECT_EQ(magic, "P5");

        // The first row that is dark across most of the sheet is the bar's top edge.
        std::optional<int> top;
        for (int y = 0; y < height && !top; ++y) {
            int dark = 0;
            for (int x = 0; x < width; ++x) {
                dark += pixels[static_cast<std::size_t>(y) * width + x] < 128 ? 1 : 0;
            }
            if (dark > width / 2) {
                top = y;
            }
        }
        marks.push_back(top ? 1 + static_cast<int>(std::lround(
                                      (double(*top) / kDpi - kFirstMarkTop) / kMarkStep))
                            : 0);
    }
    return marks;
}

} // namespace previewer_tests
