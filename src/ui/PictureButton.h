// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>

// A push button whose caption wraps over as many lines as it needs, with an optional picture
// above it: the picture buttons of the layouts, and buttons with long captions.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QString& caption, const QIcon& picture, QWidget* parent);

    // Where the caption is written: below the picture, if any.
    QRect captionRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect pictureRoom() const;
};
