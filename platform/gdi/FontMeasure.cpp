/*
 * Answers width and pitch questions by realising the requested font as a QtFont, once per call.
 */
#include "platform/gdi/FontMeasure.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/QtFont.h"

#include <QString>

#include <cmath>

namespace platform::gdi {

std::vector<int> measureAnsiAdvances(const LogFont& logFont, std::span<const unsigned char> codes) {
    const QtFont font(logFont);
    std::vector<int> advances;
    advances.reserve(codes.size());
    for (const unsigned char code : codes) {
        const char byte = static_cast<char>(code);
        // QString reads std::string as UTF-8, so the code page byte is converted first.
        const QString text = QString::fromStdString(ansiToUtf8(std::string_view(&byte, 1)));
        // Each code is measured and rounded alone, so no kerning enters.
        advances.push_back(static_cast<int>(std::lround(font.qmetrics().horizontalAdvance(text))));
    }
    return advances;
}

bool findsFixedPitchFace(const LogFont& logFont) {
    return QtFont(logFont).metrics().fixedPitch;
}

} // namespace platform::gdi
