// The snapshots the whole-program benchmarks time: pages written with the snapshot writer as a
// report would write them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace bench {

/// One page with a single line of text: what a run costs before and after the drawing.
std::vector<std::uint8_t> nearBlankPage();

/// `pages` pages of a plain text report: the firm's logo (a bitmap stored once and drawn again
/// by reference), a heading, 60 lines in two faces and a footer each, every page setting its
/// fonts again as a writer does.
std::vector<std::uint8_t> textPages(int pages);

/// `pages` pages of a single line of text each: what a long document costs besides drawing.
std::vector<std::uint8_t> lightPages(int pages);

/// One page of a single line whose header claims `claimedPages` pages: the pages past the last
/// one that exists replay it.
std::vector<std::uint8_t> longHeader(int claimedPages);

/// One page holding a 1000 × 1000 picture (a 3 MB snapshot, a PDF of about as much).
std::vector<std::uint8_t> picturePage();

/// `pages` pages of an archived claim report: 12 lines of text and a rule each; one line, on the
/// third page (or the last, when there are fewer), holds the word "subrogation".
std::vector<std::uint8_t> claimPages(int pages);

/// One page that holds every kind of drawing record: texts of each placement, shapes, pens and
/// brushes, a pattern brush, bitmaps drawn at scale and in rectangles (one of them drawn again
/// by reference), an icon and a metafile.
std::vector<std::uint8_t> everyRecordPage();

/// The snapshot of a benchmark by its name ("dense", "blank", "text-pages" (2,000 pages),
/// "text-pages-10000", "light-pages", "long-header", "picture", "every-record", "claim-page" and
/// "claim-pages", five of them); empty for an unknown name.
std::vector<std::uint8_t> benchSnapshot(std::string_view name);

} // namespace bench
