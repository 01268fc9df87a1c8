// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PictureBox.h"

#include <QPainter>

PictureBox::PictureBox(Fit fit, QWidget* parent)
    : QFrame(parent)
    , m_fit(fit) {}

// The image is not decoded here: image() decodes it on first use. Empty bytes count as already
// decoded, which leaves a null image.
void PictureBox::setBytes(const QByteArray& bytes) {
    m_bytes = bytes;
    m_image = QImage();
    m_decoded = bytes.isEmpty();
    update();
}

// Decodes at most once per setBytes call; unreadable bytes give a null image that stays null until
// new bytes arrive.
QImage PictureBox::image() const {
    if (!m_decoded) {
        m_image = QImage::fromData(m_bytes);
        m_decoded = true;
    }
    return m_image;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QImage picture = image();
    if (picture.isNull())
        return;
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    // Stretch fills the contents rectangle without keeping the aspect ratio.
    if (m_fit == Fit::Stretch)
        painter.drawImage(area, picture);
    else
        painter.drawImage(area.topLeft(), picture);
}
