#pragma once

#include <QImage>

// The program's picture: a stylised tooth on a blue ground, drawn rather than shipped.
QImage corvellaLogo(int width, int height);
