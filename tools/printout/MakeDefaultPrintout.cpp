// Writes the built-in printout resource: the mode word 2 (stored, not compressed), then a
// one-page US Letter snapshot, then padding to a multiple of 4 bytes.
//
// The page is what a report made with the snapshot writer looks like: the writer's state dump
// (a white clear brush, Arial 10 points, a black pen of 1/600 inch, as a 600-dpi printer makes
// them), then one enhanced metafile stretched over the whole page. The metafile is drawn with
// the metafile recorder, so the sample page is real drawing and not a hand-made byte image.
#include "devices/RPDevice.h"
#include "platform/core/Stream.h"
#include "platform/core/TextCodec.h"
#include "platform/gdi/RasterSurface.h"
#include "platform/pictures/EmfRecorder.h"
#include "snapshot/RPFiler.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>

namespace {

namespace gdi = platform::gdi;

constexpr int kDpi = 600;
constexpr double kLetterWidth = 8.5;
constexpr double kLetterHeight = 11;

int pixels(double inches) {
    return static_cast<int>(std::lround(inches * kDpi));
}

/// A 600-dpi device that measures text with the platform's fonts, so that the pen width and
/// the font's sample width come out as a printer gives them.
class PrinterLikeDevice final : public preview::TRPBaseDevice {
public:
    PrinterLikeDevice() { setPageSizeInches(kLetterWidth, kLetterHeight); }
    int XDPI() const override { return kDpi; }
    int YDPI() const override { return kDpi; }
    int TextWidth(std::string_view text, const preview::TRPTextFont& font) const override {
        gdi::LogFont f;
        f.faceName = font.Name;
        f.height = -font.Height;
        f.weight = font.Bold ? 700 : 400;
        f.italic = font.Italic;
        f.underline = font.Underline;
        f.strikeOut = font.StrikeOut;
        f.charSet = font.CharSet;
        measure_.selectFont(measure_.createFont(f));
        return measure_.textExtent(platform::ansiToUtf8(text)).cx;
    }

private:
    mutable gdi::RasterSurface measure_{1, 1, kDpi, kDpi};
};

gdi::FontPtr arial(gdi::Surface& s, double points, bool bold) {
    gdi::LogFont f;
    f.faceName = "Arial";
    f.height = -pixels(points / 72);
    f.weight = bold ? 700 : 400;
    f.pitch = gdi::FontPitch::Variable;
    return s.createFont(f);
}

/// The sample page: a title over a rule, the hint where the real output is, and the form
/// number at the foot.
std::vector<std::uint8_t> samplePage() {
    platform::EmfRecorder page({pixels(kLetterWidth), pixels(kLetterHeight)}, kDpi, kDpi);
    page.setBkMode(gdi::BkMode::Transparent);
    page.setTextColor(gdi::clBlack);
    page.setTextAlign({gdi::HorizontalAlign::Center, gdi::VerticalAlign::Baseline});
    page.selectFont(arial(page, 36, true));
    page.textOut({pixels(kLetterWidth / 2), pixels(4.5)}, " SAMPLE REPORT");

    page.setPen({gdi::psSolid, gdi::pmCopy, pixels(1.0 / 48), gdi::clBlack});
    page.moveTo({pixels(1.5), pixels(4.75)});
    page.lineTo({pixels(kLetterWidth - 1.5), pixels(4.75)});

    page.selectFont(arial(page, 14, false));
    page.textOut({pixels(kLetterWidth / 2), pixels(5.4)},
                 "Click the OPEN button to open the desired output.");

    page.setTextAlign({gdi::HorizontalAlign::Left, gdi::VerticalAlign::Baseline});
    page.selectFont(arial(page, 8, false));
    page.textOut({pixels(0.5), pixels(kLetterHeight - 0.5)}, "Form VLM-100  (Rev. 1/2017)");
    return page.metafile();
}

void writeSnapshot(platform::TMemoryStream& out) {
    PrinterLikeDevice device;
    snapshot::TReportFiler filer;
    filer.SetDevice(&device);
    filer.SetStream(&out);
    filer.SetTitle(std::string(snapshot::kDefaultTitle));
    filer.SetPageSize(kLetterWidth, kLetterHeight);
    filer.SetOrientation(snapshot::poPortrait);
    filer.SetBrushColor(0xFFFFFF);
    filer.SetBrushStyle(snapshot::bsClear);
    filer.SetFontName("Arial");
    filer.SetFontSize(10);
    filer.SetPenColor(0);
    filer.SetPenWidth(1); // one pixel of the 600-dpi device

    filer.BeginDoc();
    filer.StretchDraw({{0, 0}, {kLetterWidth, kLetterHeight}},
                      snapshot::TGraphicRef(snapshot::gkMetafile, samplePage()));
    filer.EndDoc();

    // Bytes after the last page are never read; the printout has always carried twelve.
    out.seek(out.size());
    const std::uint8_t trailer[12] = {};
    out.write(trailer, sizeof trailer);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_printout OUTPUT\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts only, no display
    }
    QGuiApplication application(argc, argv);
    try {
        platform::TMemoryStream snapshotBytes;
        writeSnapshot(snapshotBytes);

        std::vector<std::uint8_t> resource = {2, 0, 0, 0}; // mode word: stored
        const auto& bytes = snapshotBytes.bytes();
        resource.insert(resource.end(), bytes.begin(), bytes.end());
        resource.resize((resource.size() + 3) / 4 * 4, 0);

        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(resource.data()),
                   static_cast<std::streamsize>(resource.size()));
        return file ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_default_printout: %s\n", e.what());
        return 1;
    }
}
