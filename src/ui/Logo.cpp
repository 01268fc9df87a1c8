#include "ui/Logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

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
