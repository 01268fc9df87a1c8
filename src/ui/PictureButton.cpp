// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PictureButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

PictureButton::PictureButton(const QString& caption, const QIcon& picture, QWidget* parent)
    : QPushButton(caption, parent) {
    setIcon(picture);
    setIconSize(QSize(32, 32));
}

// A 4-pixel inset, then the icon centred across it and 2 pixels down: a 100-pixel-wide button with
// a 32-pixel icon puts it at x = 4 + (92 − 32) / 2 = 34.
QRect PictureButton::pictureRoom() const {
    const QRect room = rect().adjusted(4, 4, -4, -4);
    const QSize size = iconSize();
    return QRect(room.left() + (room.width() - size.width()) / 2, room.top() + 2, size.width(),
                 size.height());
}

// With a picture the caption starts 4 pixels below it; without one it takes the whole inset.
QRect PictureButton::captionRoom() const {
    QRect room = rect().adjusted(4, 4, -4, -4);
    if (!icon().isNull())
        room.setTop(pictureRoom().bottom() + 4);
    return room;
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared from the option, so the style draws only the button's frame; both
    // are then drawn here, the caption word-wrapped with its mnemonic.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    if (!icon().isNull())
        icon().paint(&painter, pictureRoom(), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect room = captionRoom();
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}
