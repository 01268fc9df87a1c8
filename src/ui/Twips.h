// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>

class QWidget;

// Screen geometry is given in twips: 15 twips are one pixel.
namespace twips {

constexpr int toPixels(int twips) {
    return (twips + 7) / 15;
}
QRect rect(int left, int top, int width, int height);
// Places a child at a position and size in twips.
void place(QWidget* widget, int left, int top, int width, int height);
// Gives a window a fixed client size in twips.
void fixSize(QWidget* window, int width, int height);
// Gives a titled window a fixed outer size in twips (title bar and borders included, as the
// layouts give it); the client area is what remains.
void fixWindowSize(QWidget* window, int width, int height);
void centreOnScreen(QWidget* window);

} // namespace twips
