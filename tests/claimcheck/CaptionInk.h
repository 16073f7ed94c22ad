// How heavily the check utility's bold captions are drawn: each caption beside the same caption
// in the same place and face, only not bold. A bold design lays about half as much ink again as
// its regular face; a regular face thickened on its outlines, as the toolkit does for a family
// without a bold face, only about a quarter more, which reads as regular.
#pragma once

#include "claimcheck/Unit1.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace claimcheck_tests {

/// Bold ink this many times the regular ink or more reads as bold.
inline constexpr double kBoldInkFactor = 1.35;

/// The darkness of everything `widget` draws, in window pixels (a scaled screen draws more
/// screen pixels for the same text).
inline double inkOf(QWidget& widget) {
    const QImage gray = widget.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    double ink = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            ink += (255 - row[x]) / 255.0;
        }
    }
    const double scale = gray.devicePixelRatio();
    return ink / (scale * scale);
}

struct CaptionInk {
    std::string caption;
    double bold = 0;
    double regular = 0;
};

/// The ink of the caption of `control` (a label or a push button of `window`) as drawn on the
/// screen the window is on now, and of the same caption in the same face not bold. The control
/// drawn without a caption is taken off both: a background or a bevel is no stroke of it.
inline CaptionInk captionInk(claimcheck::TMainForm& window, QWidget& control) {
    auto* label = qobject_cast<QLabel*>(&control);
    const QString caption =
        label != nullptr ? label->text() : qobject_cast<QPushButton*>(&control)->text();
    const auto twin = [&](const QString& text, bool bold) {
        std::unique_ptr<QWidget> made;
        if (label != nullptr) {
            made = std::make_unique<QLabel>(text, &window);
        } else {
            made = std::make_unique<QPushButton>(text, &window);
        }
        QFont font = control.font();
        font.setBold(bold);
        made->setFont(font);
        made->setGeometry(control.geometry());
        return inkOf(*made);
    };
    const double blank = twin(QString(), true);
    return {caption.toStdString(), twin(caption, true) - blank, twin(caption, false) - blank};
}

/// Every bold caption of `window`.
inline std::vector<CaptionInk> captionInk(claimcheck::TMainForm& window) {
    std::vector<CaptionInk> inks;
    for (QWidget* bold :
         std::initializer_list<QWidget*>{window.Label5, window.Label1, window.Label2, window.Label3,
                                         window.Label4, window.Label6, window.BitBtn1}) {
        inks.push_back(captionInk(window, *bold));
    }
    return inks;
}

} // namespace claimcheck_tests
