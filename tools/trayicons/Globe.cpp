#include "tools/trayicons/TrayPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace trayicons {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCentre = kPictureSize / 2.0;
constexpr double kRadius = 7.0;

struct Land {
    double longitude, latitude, radius; // radians
};

// A few round continents, enough to see which way the globe turns.
constexpr std::array<Land, 5> kContinents{{
    {0.3, 0.6, 0.55},
    {0.9, -0.4, 0.45},
    {2.4, 0.3, 0.6},
    {3.9, 0.7, 0.4},
    {4.8, -0.5, 0.5},
}};

bool isLand(double longitude, double latitude) {
    for (const Land& land : kContinents) {
        // Great-circle distance from the continent's centre.
        const double cosDistance =
            std::sin(latitude) * std::sin(land.latitude) +
            std::cos(latitude) * std::cos(land.latitude) * std::cos(longitude - land.longitude);
        if (cosDistance > std::cos(land.radius)) {
            return true;
        }
    }
    return false;
}

// The front half of the sphere seen from the viewer, turned eastwards by `turn` radians, so
// that the land moves from left to right as it does seen from space with north up.
void paintSurface(QImage& image, double turn) {
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            const double u = (x + 0.5 - kCentre) / kRadius;
            const double v = (kCentre - (y + 0.5)) / kRadius;
            const double rr = u * u + v * v;
            if (rr > 1.0) {
                continue;
            }
            const double depth = std::sqrt(1.0 - rr);
            const double latitude = std::asin(v);
            const double longitude = std::atan2(u, depth) - turn;
            // Light from the upper left.
            const double light = 0.55 + 0.45 * std::max(0.0, (-0.5 * u + 0.5 * v + 0.7 * depth));
            const QColor base =
                isLand(longitude, latitude) ? QColor(40, 160, 60) : QColor(30, 90, 210);
            image.setPixelColor(
                x, y,
                QColor::fromRgbF(base.redF() * light, base.greenF() * light, base.blueF() * light));
        }
    }
}

void paintGrid(QPainter& painter, double turn) {
    painter.setPen(QPen(QColor(200, 230, 255, 150), 0.6));
    painter.setBrush(Qt::NoBrush);
    // Meridians every 45 degrees; only those on the front half show.
    for (int k = 0; k < 8; ++k) {
        const double longitude = k * kPi / 4 + turn;
        if (std::cos(longitude) <= 0.0) {
            continue;
        }
        QPainterPath meridian;
        for (int step = 0; step <= 16; ++step) {
            const double latitude = -kPi / 2 + step * kPi / 16;
            const QPointF point(kCentre + kRadius * std::cos(latitude) * std::sin(longitude),
                                kCentre - kRadius * std::sin(latitude));
            step == 0 ? meridian.moveTo(point) : meridian.lineTo(point);
        }
        painter.drawPath(meridian);
    }
    // The equator and the two tropics stay put.
    for (const double latitude : {0.0, 0.41, -0.41}) {
        const double y = kCentre - kRadius * std::sin(latitude);
        const double halfWidth = kRadius * std::cos(latitude);
        painter.drawLine(QPointF(kCentre - halfWidth, y), QPointF(kCentre + halfWidth, y));
    }
}

} // namespace

QImage paintGlobe(int frame) {
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const double turn = 2 * kPi * frame / kGlobeFrames;
    paintSurface(image, turn);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGrid(painter, turn);
    painter.setPen(QPen(QColor(10, 30, 90), 1.0));
    painter.drawEllipse(QPointF(kCentre, kCentre), kRadius, kRadius);
    return image;
}

} // namespace trayicons
