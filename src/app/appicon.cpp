/*
 * Draws the device picture with painter calls on a fixed 32 by 32 grid scaled to the wanted size,
 * and gathers five such drawings into the window icon.
 */
#include "app/appicon.h"

#include <QPainter>
#include <QPainterPath>

namespace gsmalarm {

QPixmap devicePicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on every coordinate and pen width is in grid units: at size 48 the factor is 1.5,
    // so a 2 unit pen is 3 pixels wide.
    painter.scale(size / 32.0, size / 32.0);

    // Aerial and its signal arcs.
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(22, 12), QPointF(22, 3));
    painter.setPen(QPen(QColor(0xd0, 0x20, 0x20), 1.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: this
    // arc runs from 30 to 150 degrees. Both arcs share the centre (22, 4).
    painter.drawArc(QRectF(17, -1, 10, 10), 30 * 16, 120 * 16);
    painter.drawArc(QRectF(14, -4, 16, 16), 40 * 16, 100 * 16);

    // The box with its display and keys.
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 11, 22, 19), 3, 3);
    painter.setPen(QPen(QColor(0x20, 0x30, 0x60), 1.2));
    painter.setBrush(QColor(0x40, 0x70, 0xc0));
    painter.drawPath(body);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc8, 0xf0, 0xc8));
    painter.drawRoundedRect(QRectF(8, 14, 16, 6), 1, 1);
    painter.setBrush(Qt::white);
    for (int column = 0; column < 4; ++column)
        painter.drawEllipse(QRectF(8.5 + column * 4, 23, 2.5, 2.5));
    // The LED that tells the device has started.
    painter.setBrush(QColor(0xff, 0x40, 0x30));
    painter.drawEllipse(QRectF(21.5, 22.5, 3, 3));
    return pixmap;
}

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(devicePicture(size));
    return icon;
}

} // namespace gsmalarm
