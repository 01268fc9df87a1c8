// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Logo.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <functional>

// Fills the whole image with a vertical gradient, lighter blue at the top and dark blue at the
// bottom, then draws the tooth over it. Every point is a fraction of the width or height, so the
// outline stretches with the image's proportions. The pen is w/60 wide but never under 2: a
// 240-wide image gets 4, a 60-wide one gets 2.
QImage corvellaLogo(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height);
    ground.setColorAt(0, QColor(0x2a, 0x6f, 0xb8));
    ground.setColorAt(1, QColor(0x0d, 0x2f, 0x5e));
    p.fillRect(image.rect(), ground);

    const double w = width, h = height;
    QPainterPath tooth;
    // The outline runs from the upper left over two crowns meeting at the dip (0.50, 0.20), down
    // the right root to 0.86, up to the fork at 0.62, down the left root and back to the start,
    // mirrored about x = 0.5.
    tooth.moveTo(w * 0.22, h * 0.30);
    tooth.cubicTo(w * 0.20, h * 0.12, w * 0.40, h * 0.10, w * 0.50, h * 0.20);
    tooth.cubicTo(w * 0.60, h * 0.10, w * 0.80, h * 0.12, w * 0.78, h * 0.30);
    tooth.cubicTo(w * 0.77, h * 0.48, w * 0.70, h * 0.58, w * 0.68, h * 0.86);
    tooth.cubicTo(w * 0.66, h * 0.93, w * 0.58, h * 0.92, w * 0.57, h * 0.84);
    tooth.cubicTo(w * 0.55, h * 0.70, w * 0.53, h * 0.62, w * 0.50, h * 0.62);
    tooth.cubicTo(w * 0.47, h * 0.62, w * 0.45, h * 0.70, w * 0.43, h * 0.84);
    tooth.cubicTo(w * 0.42, h * 0.92, w * 0.34, h * 0.93, w * 0.32, h * 0.86);
    tooth.cubicTo(w * 0.30, h * 0.58, w * 0.23, h * 0.48, w * 0.22, h * 0.30);
    p.setPen(QPen(QColor(0xd0, 0xe4, 0xf7), std::max(2.0, w / 60)));
    p.setBrush(QColor(0xfb, 0xfc, 0xff));
    p.drawPath(tooth);
    return image;
}

namespace {

// The pixel ratios pictures are drawn for: the plain screen's and the screens' scaling.
QList<qreal> pixelRatios() {
    // Ratios 1 and 2 are always drawn; the application's own ratio is added only when it differs,
    // e.g. 1.5 gives {1, 2, 1.5}. Without an application object the ratio is 1.0, which is already
    // there.
    QList<qreal> ratios{1.0, 2.0};
    if (const qreal screens = qApp ? qApp->devicePixelRatio() : 1.0; !ratios.contains(screens))
        ratios << screens;
    return ratios;
}

// Unlike glyphIcon, draws at the application's one ratio only, and tags the pixmap with it so
// layouts still see the logical size.
QPixmap atScreenScale(const std::function<QImage(qreal)>& draw) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap = QPixmap::fromImage(draw(ratio));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

// A 100×40 logo at ratio 1.5 is drawn as a 150×60 image shown in 100×40 of the layout.
QPixmap logoPixmap(int width, int height) {
    return atScreenScale(
        [=](qreal r) { return corvellaLogo(qRound(width * r), qRound(height * r)); });
}

QPixmap warningPixmap(int size, bool lit) {
    return atScreenScale([=](qreal r) { return warningSign(qRound(size * r), lit); });
}

// For each ratio the pixmap has 32×ratio pixels but carries that ratio, so the painter works in
// 32×32 logical units and the drawing code stays the same; the icon holds one pixmap per ratio.
QIcon glyphIcon(const QString& mark, const QColor& colour) {
    QIcon icon;
    for (const qreal ratio : pixelRatios()) {
        QPixmap pixmap(qRound(32 * ratio), qRound(32 * ratio));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colour.darker(140));
        p.setBrush(colour);
        // The half-unit inset keeps the outline's stroke inside the 32-unit square.
        p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
        QFont font = p.font();
        font.setBold(true);
        // A mark of more than one character gets 12 pixels, a single character 18, so that it fits
        // the square.
        font.setPixelSize(mark.size() > 1 ? 12 : 18);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, mark);
        // The painter is ended before the pixmap is copied into the icon, so the icon gets the
        // finished drawing.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The image starts transparent because only the triangle is painted. The pen is a sixteenth of the
// size but at least 1; lit draws red, otherwise yellow.
QImage warningSign(int size, bool lit) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QPolygonF triangle(
        {QPointF(s / 2, s * 0.06), QPointF(s * 0.96, s * 0.92), QPointF(s * 0.04, s * 0.92)});
    p.setPen(QPen(QColor(0x80, 0, 0), std::max(1.0, s / 16)));
    p.setBrush(lit ? QColor(0xff, 0x30, 0x20) : QColor(0xff, 0xd0, 0x30));
    p.drawPolygon(triangle);
    QFont font;
    font.setBold(true);
    font.setPixelSize(int(s * 0.55));
    p.setFont(font);
    p.setPen(Qt::black);
    // The text box starts at 0.22 of the height, which lowers the mark into the wider part of the
    // triangle.
    p.drawText(QRectF(0, s * 0.22, s, s * 0.7), Qt::AlignCenter, QStringLiteral("!"));
    return image;
}
