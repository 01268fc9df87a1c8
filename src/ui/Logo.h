// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

// The program's picture: a stylised tooth on a blue ground, drawn rather than shipped.
QImage corvellaLogo(int width, int height);

// The logo and the warning sign for a window, `width` by `height` pixels of the layout: drawn
// with as many more pixels as the screens' scaling gives, so they stay sharp.
QPixmap logoPixmap(int width, int height);
QPixmap warningPixmap(int size, bool lit);

// A toolbar picture: a rounded square in the colour with a short mark on it.
QIcon glyphIcon(const QString& mark, const QColor& colour);
// The warning sign shown on cards that need particular attention.
QImage warningSign(int size, bool lit);
