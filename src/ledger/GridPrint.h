// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QList>
#include <QString>

class PrintSurface;
class QAbstractItemModel;

// "&Stampa griglia": a grid printed at screen size, a heading line with the patient's names on
// the first page, then as many rows as fit on each page, the header row on every page. Only a
// grid wider than the page is scaled, to the page's width.
namespace gridprint {

struct Grid {
    const QAbstractItemModel* model = nullptr;
    QList<int> columnWidths; // pixels, as on screen; empty or short: sized to the texts
    QFont font;              // the grid's font on screen
};

constexpr int kLeft = 150; // twips
constexpr int kTop = 400;  // twips

// Draws the heading and the grid on a white background; no side effects.
void draw(PrintSurface& surface, const Grid& grid, const QString& firstName,
          const QString& surname);

} // namespace gridprint
