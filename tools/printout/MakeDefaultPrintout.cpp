// Writes the built-in printout resource: the mode word 2 (stored, not compressed), then a
// one-page US Letter snapshot, padded to a multiple of 4 bytes.
//
// The page begins with the full drawing state a writer dumps at every page start, so that it
// replays alone: a white clear brush, Arial 10 points, a black pen of 1/600 inch.
#include "platform/core/Stream.h"
#include "snapshot/RPDefine.h"
#include "snapshot/SnapshotWriter.h"

#include <cstdio>
#include <fstream>

namespace {

using namespace snapshot;

constexpr std::int32_t Black = 0x000000;
constexpr std::int32_t White = 0xFFFFFF;
constexpr float PageWidth = 8.5F;
constexpr float PageHeight = 11.0F;
// Width of the font sample in Arial 10 points as a 600-dpi device measures it.
constexpr float ArialTenPointSampleWidth = 4.95F;

void writeHeader(TSnapshotWriter& out) {
    out.writeU8(SignatureVersioned);
    out.writeI16(CurrentVersion);
    out.writeString(DefaultTitle);
    out.writeI16(1);    // page count
    out.writeI16(1);    // first page
    out.writeI16(9999); // last page
    out.writeF32(PageWidth);
    out.writeF32(PageHeight);
    for (int edge = 0; edge < 4; ++edge) {
        out.writeF32(0); // no printer: no unprintable edges
    }
    out.writeU8(poPortrait);
    out.writeI16(265); // no printer settings
    out.writeU8(0);    // collate
    out.writeU8(dupSimplex);
    out.writeI16(1); // copies
    out.writeI16(1); // paper size
    out.writeI16(0); // paper width
    out.writeI16(0); // paper length
    out.writeString("");
}

void writeStateDump(TSnapshotWriter& out) {
    out.writeU8(opBrushColor);
    out.writeI32(White);
    out.writeU8(opBrushStyle);
    out.writeU8(bsClear);
    out.writeU8(opBrushBitmap);
    out.writeU8(0);

    out.writeU8(opFontName);
    out.writeString("Arial");
    out.writeU8(opFontColor);
    out.writeI32(Black);
    out.writeU8(opFontPitch);
    out.writeU8(fpDefault);
    out.writeU8(opFontCharset);
    out.writeU8(1);
    for (const auto code : {opFontBold, opFontItalic, opFontUnderline, opFontStrikeOut,
                            opFontSuperscript, opFontSubscript}) {
        out.writeU8(code);
        out.writeU8(0);
    }
    out.writeU8(opFontRotation);
    out.writeI16(0);
    out.writeU8(opFontAlign);
    out.writeU8(faBaseline);
    out.writeU8(opFontSize);
    out.writeF32(10.0F / 72.0F);
    out.writeF32(ArialTenPointSampleWidth);

    out.writeU8(opPenColor);
    out.writeI32(Black);
    out.writeU8(opPenMode);
    out.writeU8(pmCopy);
    out.writeU8(opPenStyle);
    out.writeU8(psSolid);
    out.writeU8(opPenWidth);
    out.writeF32(1.0F / 600.0F);

    out.writeU8(opScaleX);
    out.writeF32(100);
    out.writeU8(opScaleY);
    out.writeF32(100);
    out.writeU8(opTextBkMode);
    out.writeU8(bkTransparent);
    out.writeU8(opBkColor);
    out.writeI32(White);
}

void writeText(TSnapshotWriter& out, TRecordCode code, float y, std::string_view text, float x) {
    out.writeU8(code);
    out.writeF32(y);
    out.writeString(text);
    out.writeF32(x);
}

void writePage(TSnapshotWriter& out) {
    out.writeU8(opPageStart);
    out.writeI32(0); // previous page
    out.writeI32(0); // next page: none
    out.writeI16(1);
    out.writeF32(PageWidth);
    out.writeF32(PageHeight);
    writeStateDump(out);

    out.writeU8(opFontSize);
    out.writeF32(24.0F / 72.0F);
    out.writeF32(11.9F);
    out.writeU8(opFontBold);
    out.writeU8(1);
    writeText(out, opTextCenter, 4.5F, " SAMPLE REPORT", PageWidth / 2);
    out.writeU8(opFontBold);
    out.writeU8(0);
    out.writeU8(opFontSize);
    out.writeF32(12.0F / 72.0F);
    out.writeF32(5.94F);
    writeText(out, opTextCenter, 5.25F, "Click the OPEN button to open the desired output.",
              PageWidth / 2);
    out.writeU8(opFontSize);
    out.writeF32(8.0F / 72.0F);
    out.writeF32(3.96F);
    writeText(out, opTextLeft, 10.5F, "Form VFP-1 (sample)", 0.5F);
    out.writeU8(opPageEnd);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_printout OUTPUT\n");
        return 2;
    }
    platform::TMemoryStream resource;
    TSnapshotWriter out(resource);
    out.writeI32(2); // mode word: stored
    writeHeader(out);
    writePage(out);
    for (int i = 0; i < 12; ++i) {
        out.writeU8(0); // trailing bytes after the last page, never read
    }
    while (resource.size() % 4 != 0) {
        out.writeU8(0);
    }

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(resource.bytes().data()), resource.size());
    return file ? 0 : 1;
}
