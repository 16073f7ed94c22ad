/*
 * Paints small tool button pictures with vector calls on a transparent square of kSize pixels.
 * toolPicture prepares the pixmap and painter, paintPicture picks the routine for the value, and
 * the routines draw in fixed coordinates meant for that square, so changing kSize alone would not
 * scale them. Each routine sets the pen and brush it needs and leaves them set.
 */
#include "previewer/ToolPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace previewer {

namespace {

constexpr int kSize = 20;

void paintSheet(QPainter& p, const QRectF& sheet) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    // Text lines start 3 below the top and stop 2 short of the bottom: a sheet from 1.5 to 9.5
    // gets two, at 4.5 and 7.
    for (int line = 0; sheet.top() + 3 + 2.5 * line < sheet.bottom() - 2; ++line) {
        const double y = sheet.top() + 3 + 2.5 * line;
        p.drawLine(QPointF(sheet.left() + 2, y), QPointF(sheet.right() - 2, y));
    }
}

void paintMagnifier(QPainter& p, bool plus) {
    // The handle goes first so that the lens, drawn over it, hides its inner end.
    p.setPen(QPen(QColor(60, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.5, 12.5), QPointF(18, 18));
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.setPen(QPen(QColor(0, 70, 160), 1.8));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    if (plus) {
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
    }
}

void paintArrow(QPainter& p, bool right) {
    // The two triangles mirror each other about x = 10, the middle of the picture.
    const QPolygonF arrow =
        right ? QPolygonF({{5, 3}, {16, 10}, {5, 17}}) : QPolygonF({{15, 3}, {4, 10}, {15, 17}});
    p.setPen(QPen(QColor(0, 60, 130), 1));
    p.setBrush(QColor(40, 120, 210));
    p.drawPolygon(arrow);
}

void paintPrinter(QPainter& p) {
    // Painted from back to front: the body covers the sheet's lower edge, and the white output
    // sheet then covers part of the body.
    paintSheet(p, QRectF(5.5, 1.5, 9, 8));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(170, 170, 170));
    p.drawRoundedRect(QRectF(1.5, 8.5, 17, 7), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 13.5, 9, 5));
    p.setPen(QPen(QColor(0, 160, 0), 1.5));
    p.drawPoint(QPointF(15.5, 10.5));
}

void paintFolder(QPainter& p) {
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawPolygon(
        QPolygonF({{1.5, 4.5}, {7.5, 4.5}, {9.5, 6.5}, {17.5, 6.5}, {17.5, 16.5}, {1.5, 16.5}}));
    p.setBrush(QColor(255, 225, 120));
    p.drawPolygon(QPolygonF({{1.5, 16.5}, {4.5, 9.5}, {19.5, 9.5}, {17.5, 16.5}}));
}

void paintCheck(QPainter& p) {
    p.setPen(QPen(QColor(0, 130, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{3, 10}, {8, 15}, {17, 4}}));
}

void paintPicture(QPainter& p, ToolPicture picture) {
    switch (picture) {
    case ToolPicture::Open:
        paintFolder(p);
        break;
    case ToolPicture::ZoomIn:
    case ToolPicture::ZoomOut:
        paintMagnifier(p, picture == ToolPicture::ZoomIn);
        break;
    case ToolPicture::PageWidth:
        paintSheet(p, QRectF(2.5, 4.5, 15, 13));
        // Set after paintSheet, which leaves its own grey pen behind.
        p.setPen(QPen(QColor(0, 70, 160), 1.5));
        p.drawLine(QPointF(1, 2), QPointF(19, 2));
        break;
    case ToolPicture::WholePage:
        paintSheet(p, QRectF(4.5, 1.5, 11, 17));
        break;
    case ToolPicture::PrevPage:
    case ToolPicture::NextPage:
        paintArrow(p, picture == ToolPicture::NextPage);
        break;
    case ToolPicture::Print:
        paintPrinter(p);
        break;
    case ToolPicture::Done:
        paintCheck(p);
        break;
    }
}

} // namespace

QIcon toolPicture(ToolPicture picture) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPicture(painter, picture);
    // The painter must release the pixmap before the icon takes it; its destructor would run only
    // after the return value is made.
    painter.end();
    return QIcon(pixmap);
}

} // namespace previewer
