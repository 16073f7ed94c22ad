// Fonts of the Qt back ends: a LogFont realised as a QFont through fontconfig's matching, with
// the old platform's height rules and text metrics.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QFont>
#include <QFontMetricsF>

#include <memory>
#include <string_view>

namespace platform::gdi {

/// Makes the windows' own faces of `family` (platform::WindowsFaces) known to the font matching
/// before a font of that family is made, so that "MS Sans Serif" and "Tahoma" find their own
/// faces instead of a wider fallback. The Qt fonts call it for every request; a program calls
/// it at start for the family its windows are laid out in. Cheap once a family was asked for.
void registerPlatformFamily(std::string_view family);

class QtFont final : public Font {
public:
    /// Needs a QGuiApplication. Never fails: font matching always finds some face.
    explicit QtFont(const LogFont& logFont);

    const QFont& qfont() const { return font_; }
    const QFontMetricsF& qmetrics() const { return metrics_; }
    const TextMetrics& metrics() const { return textMetrics_; }
    std::string actualFamily() const override;
    /// Text angle in degrees, counter-clockwise.
    double angleDegrees() const { return logFont().escapement / 10.0; }

    /// Width of the text along its line, rounded to whole pixels.
    int advance(const QString& text) const;

private:
    QFont font_;
    QFontMetricsF metrics_;
    TextMetrics textMetrics_;
};

/// The font a surface uses before any is selected: Arial, 10 points at the given resolution.
LogFont defaultLogFont(int dpiY);

} // namespace platform::gdi
