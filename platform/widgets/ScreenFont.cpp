#include "platform/widgets/ScreenFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace platform {

QFont fontForScale(const QFont& font, double scale) {
    if (scale == 1.0) {
        return font;
    }
    // QFontInfo names the face really used, which can differ from the one requested.
    const QString face = QFontInfo(font).family();
    if (QFontDatabase::isSmoothlyScalable(face, QFontInfo(font).styleName())) {
        return font;
    }
    QFont standIn(font);
    standIn.setFamily(QString::fromLatin1(kScalableStandIn));
    return standIn;
}

} // namespace platform
