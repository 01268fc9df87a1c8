// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QWidget>

// A box to sign in with the mouse, a pen tablet or a signature pad (which the system presents as
// a tablet or a mouse): each stroke is kept as a line, and the drawing is given as a picture of
// black ink on a transparent ground, cut to what was drawn.
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePad(QWidget* parent = nullptr);

    // Whether anything was drawn (a single click leaves no ink).
    bool isEmpty() const;
    void clear();
    // The drawing at twice the box's size, cut to its ink with a small margin; null when empty.
    QImage drawing() const;

    QSize sizeHint() const override { return {480, 160}; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

private:
    void begin(const QPointF& at);
    void extend(const QPointF& at);

    QList<QPolygonF> m_strokes;
    bool m_drawing = false;
};
