/*
 * Makes the bench documents as bytes in memory and hands them out by name. benchSnapshot finds the
 * maker for a name and runs it. Apart from the dense page, which is made elsewhere, and the long
 * header, which is a patched near-blank page, each maker gives its drawing steps to written, which
 * runs them on a filer between BeginDoc and EndDoc and returns the stream's bytes. The pictures
 * drawn on the pages are built here as well, the bitmap and the icon byte by byte and the metafile
 * through a recorder.
 */
#include "bench/snapshot/BenchSnapshots.h"

#include "bench/snapshot/DensePage.h"
#include "devices/RPRenderDevice.h"
#include "platform/core/Stream.h"
#include "platform/gdi/Surface.h"
#include "platform/pictures/EmfRecorder.h"
#include "snapshot/RPFiler.h"

#include <functional>
#include <string>

namespace bench {

namespace {

// Appends the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

/// A 24-bit BMP of width × height pixels in a colour gradient, as a scanned logo would be.
std::vector<std::uint8_t> gradientBmp(int width, int height) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> out{'B', 'M'};
    // The pixels start after 54 bytes of headers, 14 for the file and 40 for the image, so 54 is
    // both part of the file size here and the pixel offset below.
    putU32(out, 54 + pixelBytes);
    putU32(out, 0);
    putU32(out, 54);
    putU32(out, 40);
    putU32(out, static_cast<std::uint32_t>(width));
    // A positive height means the rows are stored from the bottom up, so y = 0 below is the bottom
    // row.
    putU32(out, static_cast<std::uint32_t>(height));
    putU16(out, 1);
    putU16(out, 24);
    // The last six header fields; only the second, the size of the pixel data, is filled in. Zero
    // in the first means no compression.
    for (int i = 0; i < 6; ++i) {
        putU32(out, i == 1 ? pixelBytes : 0);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The bytes of a pixel are blue, green and red. Blue grows to the right and green
            // upwards; dividing by the full width keeps blue below 255, at 253 in the last column
            // of a 160-pixel row.
            out.push_back(static_cast<std::uint8_t>(x * 255 / width));
            out.push_back(static_cast<std::uint8_t>(y * 255 / height));
            out.push_back(static_cast<std::uint8_t>((x + y) % 256));
        }
        for (int pad = width * 3; pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

/// A 16 × 16 icon of one 32-bit image with its AND mask.
std::vector<std::uint8_t> smallIcon() {
    constexpr int kSide = 16;
    // Header, colour pixels and mask: 40 + 1024 + 64 = 1128 bytes. A mask row needs 16 bits but is
    // padded to four bytes.
    const std::uint32_t imageBytes = 40 + kSide * kSide * 4 + kSide * 4;
    std::vector<std::uint8_t> out;
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, 1);
    out.insert(out.end(), {kSide, kSide, 0, 0});
    putU16(out, 1);
    putU16(out, 32);
    putU32(out, imageBytes);
    // The image follows the 6-byte icon header and its single 16-byte directory entry, hence
    // offset 22.
    putU32(out, 22);
    putU32(out, 40);
    putU32(out, kSide);
    // An icon's image header counts the colour rows and the mask rows together, so the height is
    // 32 for 16 visible rows.
    putU32(out, kSide * 2);
    putU16(out, 1);
    putU16(out, 32);
    for (int i = 0; i < 6; ++i) {
        putU32(out, 0);
    }
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // True inside a disc of radius 7 around (8, 8): (8, 2) gives 36 and is in, (8, 1)
            // gives 49 and is out. Pixels outside get alpha 0.
            const bool ring = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 49;
            out.insert(out.end(), {static_cast<std::uint8_t>(ring ? 200 : 0), 40,
                                   static_cast<std::uint8_t>(x * 16),
                                   ring ? std::uint8_t{255} : std::uint8_t{0}});
        }
    }
    // An all-zero mask hides no pixel, which leaves transparency to the alpha bytes.
    out.insert(out.end(), kSide * 4, 0);
    return out;
}

/// A small enhanced metafile: a filled ellipse, a frame and a line of text.
std::vector<std::uint8_t> smallMetafile() {
    namespace gdi = platform::gdi;
    platform::EmfRecorder emf({400, 200});
    emf.setBrush({gdi::bsSolid, 0x00C0FF, nullptr});
    emf.setPen({gdi::psSolid, gdi::pmCopy, 3, 0x800000});
    emf.ellipse({10, 10, 390, 190});
    emf.moveTo({0, 100});
    emf.lineTo({400, 100});
    emf.textOut({40, 80}, "Metafile");
    return emf.metafile();
}

// Shared by written and longHeader, which works out a byte position from its length. It must stay
// short enough for a length of one byte.
constexpr const char* kTitle = "Benchmark report";

// The device and the stream are declared before the filer that is given their addresses, so they
// outlive it. The body starts on the first page; it calls NewPage only for the pages after that.
// The bytes are taken after EndDoc, when the document is complete.
std::vector<std::uint8_t> written(const std::function<void(snapshot::TReportFiler&)>& body) {
    preview::TRPRenderDevice device;
    platform::TMemoryStream out;
    snapshot::TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    filer.SetLineBuffering(false);
    filer.SetTitle(kTitle);
    filer.BeginDoc();
    body(filer);
    filer.EndDoc();
    return out.bytes();
}

} // namespace

std::vector<std::uint8_t> nearBlankPage() {
    return written([](snapshot::TReportFiler& r) {
        r.SetLineY(1);
        r.TextFromLeft("Page 1", 1);
    });
}

std::vector<std::uint8_t> textPages(int pages) {
    return written([pages](snapshot::TReportFiler& r) {
        const snapshot::TGraphicRef logo(snapshot::gkBitmap, gradientBmp(160, 60));
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) {
                r.NewPage();
                // ReuseGraphic goes before the draw it applies to, while RegisterGraphic goes
                // after the draw whose picture it numbers. So page 1 draws and then registers, and
                // later pages refer to number 1.
                r.ReuseGraphic(1);
            }
            // The firm's logo on every page, stored once and drawn again by reference.
            r.BitmapInRect(logo, 0.5, 0.3, 1.7, 0.75);
            if (page == 1) {
                r.RegisterGraphic(1);
            }
            r.SetFontName("Arial");
            r.SetFontSize(14);
            r.SetFontBold(true);
            r.SetLineY(0.8);
            r.TextCentered("Claim file summary", 4.25);
            r.SetFontBold(false);
            for (int line = 0; line < 60; ++line) {
                // Every fifth line, 12 of the 60, changes typeface and size, so the page keeps
                // switching fonts.
                r.SetFontName(line % 5 == 0 ? "Times New Roman" : "Arial");
                r.SetFontSize(line % 5 == 0 ? 11 : 9);
                // The last line lands at 1.2 + 59 × 0.15 = 10.05, clear of the footer at 10.5.
                r.SetLineY(1.2 + line * 0.15);
                r.TextFromLeft("Line " + std::to_string(line + 1) + " of page " +
                                   std::to_string(page) + ": inspection notes and amounts",
                               0.75);
                // The remainder keeps amounts to four digits before the point: page 163, line
                // index 4 gives 10011 and prints 11.00.
                r.TextToRight(std::to_string((page * 61 + line * 17) % 10000) + ".00", 7.75);
            }
            r.SetFontName("Arial");
            r.SetFontSize(8);
            r.SetLineY(10.5);
            r.TextCentered("Page " + std::to_string(page) + " of " + std::to_string(pages), 4.25);
        }
    });
}

// One short text a page, so the cost of a page itself outweighs its contents.
std::vector<std::uint8_t> lightPages(int pages) {
    return written([pages](snapshot::TReportFiler& r) {
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) {
                r.NewPage();
            }
            r.SetLineY(1);
            r.TextFromLeft("Page " + std::to_string(page), 1);
        }
    });
}

// The document still holds one page; only the count in its header is changed. Just the low 16 bits
// of claimedPages are stored.
std::vector<std::uint8_t> longHeader(int claimedPages) {
    std::vector<std::uint8_t> bytes = nearBlankPage();
    // The page count follows the signature, the version and the title (a short string here).
    const std::size_t at = 1 + 2 + 1 + std::string_view(kTitle).size();
    // With the 16-character title the count is at offset 20, low byte first: 28728 is 0x7038 and
    // is written as 38 70.
    bytes[at] = static_cast<std::uint8_t>(claimedPages);
    bytes[at + 1] = static_cast<std::uint8_t>(claimedPages >> 8);
    return bytes;
}

// A single picture of 3,000,000 pixel bytes makes up nearly the whole document.
std::vector<std::uint8_t> picturePage() {
    return written([](snapshot::TReportFiler& r) {
        r.BitmapInRect(snapshot::TGraphicRef(snapshot::gkBitmap, gradientBmp(1000, 1000)), 1, 1,
                       7.5, 7.5);
    });
}

std::vector<std::uint8_t> claimPages(int pages) {
    return written([pages](snapshot::TReportFiler& r) {
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) {
                r.NewPage();
            }
            r.SetFontName("Arial");
            r.SetFontSize(10);
            for (int line = 0; line < 12; ++line) {
                r.SetLineY(1 + line * 0.25);
                // One word of the document is on its third page only (on the first of a
                // one-page document), for a search to find once a file.
                const bool findable = line == 6 && page == std::min(3, pages);
                // The findable line reads "Remark 7: subrogation is pending"; a two-page document
                // has it on page 2.
                r.TextFromLeft(findable ? "Remark " + std::to_string(line + 1) +
                                              ": subrogation is pending"
                                        : "Claim line " + std::to_string(line + 1) + " of page " +
                                              std::to_string(page),
                               1);
            }
            // The rule lies below the last line of text, which is at 1 + 11 × 0.25 = 3.75.
            r.MoveTo(1, 4.2);
            r.LineTo(7.5, 4.2);
        }
    });
}

// Draws with one call after another on a single page. Font, pen and brush settings stay in force
// for later calls, so a change meant for one sample is undone after it; the order of the steps
// matters.
std::vector<std::uint8_t> everyRecordPage() {
    return written([](snapshot::TReportFiler& r) {
        const snapshot::TGraphicRef logo(snapshot::gkBitmap, gradientBmp(120, 80));
        const snapshot::TGraphicRef icon(snapshot::gkIcon, smallIcon());
        const snapshot::TGraphicRef picture(snapshot::gkMetafile, smallMetafile());
        r.SetFontName("Arial");
        r.SetFontSize(10);
        r.SetLineY(0.6);
        r.TextFromLeft("From the left", 0.5);
        r.TextCentered("Centred", 4.25);
        r.TextToRight("To the right", 8);
        r.SetLineY(0.9);
        r.TextJustified("spread over the width of the page", 0.5, 7.5);
        r.TextRect({{0.5, 1.0}, {3, 1.3}}, 0.5, 1.2, "clipped to a box that is too short");
        r.SetFontItalic(true);
        r.SetFontUnderline(true);
        // Colours keep red in the lowest byte, so 0x0000C0 is the red that the text names.
        r.SetFontColor(0x0000C0);
        r.SetFontName("Courier New");
        r.SetLineY(1.5);
        r.TextFromLeft("Courier, italic, underlined, red", 0.5);
        r.SetFontItalic(false);
        r.SetFontUnderline(false);
        r.SetFontColor(0);
        r.SetFontName("Arial");
        r.SetFontRotation(90);
        r.TextRect({{7.5, 1.5}, {8.2, 4}}, 7.9, 3.5, "Rotated");
        r.SetFontRotation(0);

        r.SetPenColor(0x000080);
        r.SetPenWidth(3);
        r.SetBrushColor(0xE0E0FF);
        r.Rectangle(0.5, 2, 2, 3);
        r.Ellipse(2.2, 2, 3.7, 3);
        r.RoundRect(3.9, 2, 5.4, 3, 0.3, 0.3);
        // The box is followed by two points, here the middles of its right and left sides, so the
        // curve is half of the ellipse. The chord and the pie use their boxes the same way.
        r.Arc(5.6, 2, 7, 3, 7, 2.5, 5.6, 2.5);
        r.Chord(0.5, 3.2, 2, 4.2, 2, 3.7, 0.5, 3.7);
        r.Pie(2.2, 3.2, 3.7, 4.2, 3.7, 3.7, 2.2, 3.7);
        // The corners are listed in an order that makes the edges cross, so the polygon overlaps
        // itself.
        const std::vector<snapshot::TPagePoint> star{
            {4.5, 3.2}, {4.8, 4.2}, {3.9, 3.6}, {5.1, 3.6}, {4.2, 4.2}};
        r.Polygon(star);
        r.Polyline(std::vector<snapshot::TPagePoint>{{5.6, 3.2}, {6.2, 4.2}, {6.8, 3.2}});
        r.SetPenStyle(snapshot::psDash);
        r.SetPenWidth(1);
        r.MoveTo(0.5, 4.4);
        r.LineTo(8, 4.4);
        r.SetPenStyle(snapshot::psSolid);
        r.FillRect({{0.5, 4.6}, {2, 5}});
        r.FrameRect({{2.2, 4.6}, {3.7, 5}});
        r.DrawFocusRect({{3.9, 4.6}, {5.4, 5}});
        r.ShadeBox(5.6, 4.6, 7, 5);
        r.SetBrushStyle(snapshot::bsDiagCross);
        r.Rectangle(7.1, 4.6, 8, 5);
        r.SetBrushStyle(snapshot::bsSolid);
        // Starts inside the hatched rectangle just drawn and spreads up to the border colour,
        // which has to equal the pen colour set above for the outline to stop it.
        r.FloodFill(7.5, 4.8, 0x000080, snapshot::fsBorder);
        r.SetBrushBitmap(snapshot::TGraphicRef(snapshot::gkBitmap, gradientBmp(8, 8)));
        r.Rectangle(0.5, 5.2, 2, 5.8);
        // An empty reference takes the bitmap off the brush again.
        r.SetBrushBitmap({});

        r.BitmapInRect(logo, 0.5, 6, 2.5, 7.3);
        r.RegisterGraphic(1);
        for (int copy = 0; copy < 3; ++copy) {
            // Asked for anew before each copy. The copies start at 2.7, 4.5 and 6.3, and the last
            // one ends at 7.8.
            r.ReuseGraphic(1);
            r.BitmapInRect(logo, 2.7 + copy * 1.8, 6, 4.2 + copy * 1.8, 7);
        }
        r.BitmapAtScale(logo, 0.5, 7.5, 1, 1);
        r.BrushCopy({{2.7, 7.5}, {4.2, 8.5}}, logo, {{0, 0}, {1.2, 0.8}}, 0xFFFFFF);
        r.Draw(4.5, 7.5, icon);
        // The box is 3 by 1.5, the same 2:1 shape as the recorded 400 × 200 picture, so it is not
        // distorted.
        r.StretchDraw({{5, 7.5}, {8, 9}}, picture);
        r.SetLineY(9.5);
        r.TextFromLeft("Every record", 0.5);
    });
}

std::vector<std::uint8_t> benchSnapshot(std::string_view name) {
    // The table holds functions, not documents, so a call builds only the document it asks for.
    // The wrappers fix the page counts.
    const struct {
        std::string_view name;
        std::function<std::vector<std::uint8_t>()> make;
    } snapshots[] = {
        {"dense", densePage},
        {"blank", nearBlankPage},
        {"text-pages",
         [] {
             return textPages(2000);
         }},
        {"text-pages-10000",
         [] {
             return textPages(10000);
         }},
        {"light-pages",
         [] {
             return lightPages(2000);
         }},
        {"long-header",
         [] {
             return longHeader(28728);
         }},
        {"picture", picturePage},
        {"claim-page",
         [] {
             return claimPages(1);
         }},
        {"claim-pages",
         [] {
             return claimPages(5);
         }},
        {"every-record", everyRecordPage},
    };
    for (const auto& snapshot : snapshots) {
        if (snapshot.name == name) {
            return snapshot.make();
        }
    }
    // An unknown name gives an empty vector, not an error, so a misspelt name shows up only as a
    // document of no bytes.
    return {};
}

} // namespace bench
