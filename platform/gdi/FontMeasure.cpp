#include "platform/gdi/FontMeasure.h"

#include "platform/core/TextCodec.h"
#include "platform/gdi/QtFont.h"

#include <QString>

#include <cmath>

namespace platform::gdi {

AnsiAdvances measureAnsiAdvances(const LogFont& logFont) {
    const QtFont font(logFont);
    AnsiAdvances result;
    result.fixedPitch = font.metrics().fixedPitch;
    for (int code = 0; code < 256; ++code) {
        const char byte = static_cast<char>(code);
        const QString text = QString::fromStdString(ansiToUtf8(std::string_view(&byte, 1)));
        result.advances[static_cast<std::size_t>(code)] =
            static_cast<int>(std::lround(font.qmetrics().horizontalAdvance(text)));
    }
    return result;
}

bool findsFixedPitchFace(const LogFont& logFont) {
    return QtFont(logFont).metrics().fixedPitch;
}

} // namespace platform::gdi
