#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The program's picture: a stylised tooth on a blue ground, drawn rather than shipped.
QImage corvellaLogo(int width, int height);

// A toolbar picture: a rounded square in the colour with a short mark on it.
QIcon glyphIcon(const QString& mark, const QColor& colour);
// The warning sign shown on cards that need particular attention.
QImage warningSign(int size, bool lit);
