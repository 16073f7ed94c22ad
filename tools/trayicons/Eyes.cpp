/*
 * Paints one frame of two glancing cartoon eyes on a transparent square, deriving both the
 * sideways shift of the pupils and the lift of the brows from one sine of the frame number, so the
 * two eyes move together.
 */
#include "tools/trayicons/TrayPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace trayicons {

namespace {

constexpr double kEyeRadiusX = 3.2;
constexpr double kEyeRadiusY = 4.2;
constexpr double kEyeTop = 10.0; // centre line of the eyes

void paintEye(QPainter& painter, double centreX, double glance, double browLift) {
    painter.setPen(QPen(Qt::black, 0.9));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(centreX, kEyeTop), kEyeRadiusX, kEyeRadiusY);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // With glance from -1 to 1 the pupil's side reaches at most 1.6 + 1.4 = 3.0 from the centre,
    // inside the white's 3.2.
    painter.drawEllipse(QPointF(centreX + glance * 1.6, kEyeTop + 1.0), 1.4, 1.8);

    QPainterPath brow;
    // Smaller y is higher, so subtracting the lift raises the brow.
    brow.moveTo(centreX - 3.0, 4.2 - browLift);
    brow.quadTo(centreX, 2.2 - browLift, centreX + 3.0, 4.2 - browLift);
    painter.setPen(QPen(QColor(60, 35, 10), 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(brow);
}

} // namespace

QImage paintEyes(int frame) {
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // One glance per cycle: ahead, over to the right, ahead, over to the left.
    const double glance = std::sin(2 * std::numbers::pi * frame / kEyesFrames);
    // Brows rise for either side: frames 2 and 6 give 0.8, frame 0 none.
    const double browLift = 0.8 * std::abs(glance);
    paintEye(painter, 4.0, glance, browLift);
    paintEye(painter, 12.0, glance, browLift);
    return image;
}

} // namespace trayicons
