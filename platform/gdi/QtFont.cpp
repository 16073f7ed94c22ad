/*
 * Turns a font request into a QFont sized in whole pixels and derives the rounded text metrics
 * from it. The constructor drives it: the family is registered, a QFont takes the request's style,
 * the em is worked out from the height, a stretch is fitted to the wanted width, and the metrics
 * are taken last. The order matters, because the stretch and the metrics are measured on the font
 * as it then stands.
 */
#include "platform/gdi/QtFont.h"

#include "platform/gdi/WindowsFonts.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

void registerPlatformFamily(std::string_view family) {
    if (family.empty()) {
        return;
    }
    // One instance serves every call; it is built at the first non-empty name.
    static platform::WindowsFaces faces;
    faces.registerFamily(QString::fromUtf8(family.data(), qsizetype(family.size())));
}

namespace {

QFont baseFont(const LogFont& lf) {
    QFont font(QString::fromStdString(lf.faceName));
    if (lf.faceName.empty()) {
        font.setStyleHint(QFont::SansSerif);
    }
    if (lf.pitch == FontPitch::Fixed) {
        font.setFixedPitch(true);
        if (lf.faceName.empty()) {
            font.setStyleHint(QFont::TypeWriter);
        }
    }
    // Zero or less means normal, 400; the rest is held to 100..900, so 1000 becomes 900.
    const int weight = lf.weight <= 0 ? 400 : std::clamp(lf.weight, 100, 900);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(lf.italic);
    font.setUnderline(lf.underline);
    font.setStrikeOut(lf.strikeOut);
    // The old platform places glyphs by whole advances without kerning, and reports are
    // measured on one device and drawn on another: unhinted outlines keep widths in
    // proportion across resolutions.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int emPixelsFor(const LogFont& lf, const QFont& base) {
    if (lf.height < 0) {
        return std::max(1, -lf.height);
    }
    if (lf.height == 0) {
        return 16;
    }
    // A positive height asks for the cell (ascent + descent); find the em that gives it.
    QFont probe(base);
    // The probe's size is large to keep the ratio fine: an ascent of 900 and a descent of 250 give
    // 1.15, so a height of 23 asks for an em of 20.
    probe.setPixelSize(1000);
    const QFontMetricsF m(probe);
    const double cellPerEm = (m.ascent() + m.descent()) / 1000.0;
    if (cellPerEm <= 0) {
        return lf.height;
    }
    return std::max(1, int(std::lround(lf.height / cellPerEm)));
}

} // namespace

QtFont::QtFont(const LogFont& logFont)
    : Font(logFont)
    , metrics_(QFont()) {
    registerPlatformFamily(logFont.faceName);
    font_ = baseFont(logFont);
    const int em = emPixelsFor(logFont, font_);
    font_.setPixelSize(em);
    if (logFont.width > 0) {
        const double natural = QFontMetricsF(font_).averageCharWidth();
        if (natural > 0) {
            // Qt's stretch is a percentage: 6 wanted where 8 is natural gives 75.
            font_.setStretch(
                std::clamp(int(std::lround(100.0 * logFont.width / natural)), 1, 4000));
        }
    }
    metrics_ = QFontMetricsF(font_);

    TextMetrics& tm = textMetrics_;
    tm.ascent = int(std::lround(metrics_.ascent()));
    tm.descent = int(std::lround(metrics_.descent()));
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max(0, tm.height - em);
    tm.externalLeading = int(std::lround(metrics_.leading()));
    tm.aveCharWidth = int(std::lround(metrics_.averageCharWidth()));
    tm.maxCharWidth = int(std::lround(metrics_.maxWidth()));
    tm.weight = font_.weight();
    tm.italic = logFont.italic;
    tm.fixedPitch = QFontInfo(font_).fixedPitch();
}

std::string QtFont::actualFamily() const {
    return QFontInfo(font_).family().toStdString();
}

int QtFont::advance(const QString& text) const {
    return int(std::lround(metrics_.horizontalAdvance(text)));
}

LogFont defaultLogFont(int dpiY) {
    LogFont lf;
    lf.faceName = "Arial";
    // Negative, so that it is taken as the em: 10 points at 96 dpi give -13.
    lf.height = -int(std::lround(10.0 * dpiY / 72.0));
    return lf;
}

} // namespace platform::gdi
