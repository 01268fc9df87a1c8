// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/SignaturePad.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>

namespace {

// Pen width for every stroke. Twice this value is also the margin drawing() leaves around the ink.
constexpr double kInk = 2.2;

void drawStrokes(QPainter& painter, const QList<QPolygonF>& strokes) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, kInk, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A single-point stroke, left by a click, draws nothing, which matches isEmpty.
    for (const QPolygonF& stroke : strokes)
        if (stroke.size() > 1)
            painter.drawPolyline(stroke);
}

} // namespace

SignaturePad::SignaturePad(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_StaticContents);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Riquadro della firma"));
    setMinimumSize(240, 100);
}

bool SignaturePad::isEmpty() const {
    // The pad is empty when no stroke has at least two points.
    return std::none_of(m_strokes.begin(), m_strokes.end(),
                        [](const QPolygonF& s) { return s.size() > 1; });
}

void SignaturePad::clear() {
    m_strokes.clear();
    update();
    emit changed();
}

QImage SignaturePad::drawing() const {
    if (isEmpty())
        return {};
    QRectF ink;
    // The box covers only strokes that draw, so a stray click does not widen the cut.
    for (const QPolygonF& stroke : m_strokes)
        if (stroke.size() > 1)
            ink = ink.united(stroke.boundingRect());
    // A margin of 4.4 on each side keeps the round caps from being clipped. Ink measuring 100 by
    // 40 gives a cut of 108.8 by 48.8 and an image of 218 by 98.
    const QRectF cut = ink.adjusted(-kInk * 2, -kInk * 2, kInk * 2, kInk * 2);
    constexpr double scale = 2.0;
    // expandedTo keeps the image at least 1 by 1.
    QImage image((cut.size() * scale).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    // After scaling, the translation maps the cut's top-left to the origin, so ink at (x, y) lands
    // at ((x - left) * 2, (y - top) * 2).
    painter.translate(-cut.topLeft());
    drawStrokes(painter, m_strokes);
    return image;
}

void SignaturePad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    // The dashed guide sits at three quarters of the height, 12 pixels in from each side. It
    // appears only on screen, never in drawing().
    const int line = height() * 3 / 4;
    painter.drawLine(12, line, width() - 12, line);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    drawStrokes(painter, m_strokes);
}

void SignaturePad::begin(const QPointF& at) {
    m_drawing = true;
    // Each press starts a new stroke. It shows nothing until a second point is added.
    m_strokes.append(QPolygonF{at});
}

void SignaturePad::extend(const QPointF& at) {
    // Moves arriving after a release, or before any press, add nothing.
    if (!m_drawing || m_strokes.isEmpty())
        return;
    m_strokes.last() << at;
    update();
    emit changed();
}

void SignaturePad::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        begin(event->position());
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        extend(event->position());
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event) {
    // The release point ends the stroke where the button lifted. Drawing stops on any button's
    // release.
    if (event->button() == Qt::LeftButton)
        extend(event->position());
    m_drawing = false;
}

void SignaturePad::tabletEvent(QTabletEvent* event) {
    switch (event->type()) {
    case QEvent::TabletPress:
        begin(event->position());
        break;
    case QEvent::TabletMove:
        // Moves with no pressure, such as a pen hovering, add no ink.
        if (event->pressure() > 0)
            extend(event->position());
        break;
    case QEvent::TabletRelease:
        // A tablet release adds no final point, unlike the mouse release.
        m_drawing = false;
        break;
    default:
        break;
    }
    // Accepting stops Qt from also sending mouse events for the same pen input, which would add
    // each point twice.
    event->accept();
}
