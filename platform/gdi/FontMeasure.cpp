#include "platform/gdi/FontMeasure.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/QtFont.h"

#include <QString>

#include <cmath>

namespace platform::gdi {

namespace {

int advanceOf(const QtFont& font, unsigned char code) {
    const char byte = static_cast<char>(code);
    const QString text = QString::fromStdString(ansiToUtf8(std::string_view(&byte, 1)));
    return static_cast<int>(std::lround(font.qmetrics().horizontalAdvance(text)));
}

} // namespace

AnsiAdvances measureAnsiAdvances(const LogFont& logFont) {
    const QtFont font(logFont);
    AnsiAdvances result;
    result.fixedPitch = font.metrics().fixedPitch;
    for (int code = 0; code < 256; ++code) {
        result.advances[static_cast<std::size_t>(code)] =
            advanceOf(font, static_cast<unsigned char>(code));
    }
    return result;
}

std::vector<int> measureAnsiAdvances(const LogFont& logFont, std::span<const unsigned char> codes) {
    const QtFont font(logFont);
    std::vector<int> advances;
    advances.reserve(codes.size());
    for (const unsigned char code : codes) {
        advances.push_back(advanceOf(font, code));
    }
    return advances;
}

bool findsFixedPitchFace(const LogFont& logFont) {
    return QtFont(logFont).metrics().fixedPitch;
}

} // namespace platform::gdi
