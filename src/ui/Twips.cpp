// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace twips {

// toPixels rounds each value to the nearest pixel on its own: 22 twips give (22+7)/15 = 1 pixel,
// 23 twips give 2.
QRect rect(int left, int top, int width, int height) {
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(rect(left, top, width, height));
}

void fixSize(QWidget* window, int width, int height) {
    window->setFixedSize(toPixels(width), toPixels(height));
}

void fixWindowSize(QWidget* window, int width, int height) {
    constexpr int kBorders = 90;   // both side borders of a fixed single border
    constexpr int kTitleBar = 435; // title bar and bottom border
    // An outer size of 6000 by 4500 twips leaves 5910 by 4065 twips of client area, which toPixels
    // turns into 394 by 271 pixels.
    fixSize(window, width - kBorders, height - kTitleBar);
}

void centreOnScreen(QWidget* window) {
    // A window not yet on a screen is centred on the primary screen; with no screen at all it is
    // left where it is.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame geometry includes the title bar and borders, so the whole window is centred, not
    // only its client area.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace twips
