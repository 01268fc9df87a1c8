// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>

// A picture kept as the bytes of the file it came from, decoded only when it is first painted
// or asked for.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    enum class Fit {
        OwnSize, // at its own size from the top-left corner, clipped to the box
        Stretch, // stretched to fill the box
    };
    explicit PictureBox(Fit fit, QWidget* parent = nullptr);

    void setBytes(const QByteArray& bytes);
    const QByteArray& bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // The decoded picture; null when empty or unreadable.
    QImage image() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fit m_fit;
    QByteArray m_bytes;
    mutable QImage m_image;
    mutable bool m_decoded = true;
};
