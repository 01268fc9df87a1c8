// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/GridPrint.h"

#include "common/PrintSurface.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace gridprint {

namespace {

// Given widths cover the leading columns; any column past them is measured from its header and at
// most its first 200 rows. Ten pixels are added and the result is capped at 400; for example, a
// widest text of 120 px gives 130.
QList<int> widthsOf(const Grid& grid, const QFontMetrics& metrics) {
    const QAbstractItemModel& m = *grid.model;
    QList<int> widths;
    for (int c = 0; c < m.columnCount(); ++c) {
        if (c < grid.columnWidths.size()) {
            widths << grid.columnWidths[c];
            continue;
        }
        int w = metrics.horizontalAdvance(m.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < std::min(m.rowCount(), 200); ++r)
            w = std::max(w, metrics.horizontalAdvance(m.index(r, c).data().toString()));
        widths << std::min(w + 10, 400);
    }
    return widths;
}

} // namespace

void draw(PrintSurface& surface, const Grid& grid, const QString& firstName,
          const QString& surname) {
    const QAbstractItemModel& m = *grid.model;
    surface.setFont(QStringLiteral("MS Sans Serif"), 12);
    surface.printLine(QStringLiteral("  ") + firstName + QStringLiteral("   ") + surname +
                      QStringLiteral("   "));
    surface.blankLine();

    QFont font = grid.font;
    // A font sized in points has no pixel size. It gets one equal to its on-screen height less 3,
    // never below 1, so text measurement and painting use the same size.
    if (font.pixelSize() <= 0)
        font.setPixelSize(std::max(1, QFontMetrics(grid.font).height() - 3));
    const QFontMetrics metrics(font);
    const QList<int> widths = widthsOf(grid, metrics);
    // Starts at 1 for the right-hand border line past the last column.
    int width = 1;
    for (int w : widths)
        width += w;
    // Six pixels above the text height leave room for the cell borders and the vertical centring.
    const int rowHeight = metrics.height() + 6;

    const int roomWide = surface.pageWidthTwips() - kLeft;
    // One pixel is taken as 15 twips. For example, 800 px is 12000 twips; against 11000 twips of
    // room the scale is 11000/12000 ≈ 0.917, while anything that fits stays at 1.0.
    const double scale = width * 15 > roomWide ? double(roomWide) / (width * 15) : 1.0;
    const int roomHigh = surface.pageHeightTwips() - kTop;
    // The room below kTop is converted to grid pixels at the scale. The header row and the 1-pixel
    // bottom border are taken off, and the rest is divided into whole rows, never fewer than one
    // per page.
    const int perPage = std::max(1, int((roomHigh / (15.0 * scale) - rowHeight - 1) / rowHeight));

    auto paintRows = [&](QPainter& p, int first, int count) {
        p.setFont(font);
        const QColor line(0x80, 0x80, 0x80);
        // Draws one row of cells left to right: a grey fill for the header and white for data.
        // Each data cell uses the model's foreground colour when it holds a valid colour, else
        // black.
        auto cells = [&](int y, const std::function<QString(int)>& text, bool header, int row) {
            int x = 0;
            for (int c = 0; c < widths.size(); ++c) {
                const QRect box(x, y, widths[c], rowHeight);
                p.fillRect(box, header ? QColor(0xe0, 0xe0, 0xe0) : QColor(Qt::white));
                p.setPen(line);
                p.drawRect(box);
                QColor ink = Qt::black;
                if (!header) {
                    const QVariant fg = m.index(row, c).data(Qt::ForegroundRole);
                    if (fg.canConvert<QColor>() && fg.value<QColor>().isValid())
                        ink = fg.value<QColor>();
                }
                p.setPen(ink);
                // Text sits 3 px inside each side of the cell and is elided to the width left.
                p.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                           metrics.elidedText(text(c), Qt::ElideRight, widths[c] - 6));
                x += widths[c];
            }
        };
        cells(
            0, [&](int c) { return m.headerData(c, Qt::Horizontal).toString(); }, true, -1);
        for (int i = 0; i < count; ++i) {
            const int row = first + i;
            cells(
                rowHeight * (i + 1), [&](int c) { return m.index(row, c).data().toString(); },
                false, row);
        }
    };

    const int rows = m.rowCount();
    int first = 0;
    // The do-while prints at least one page, so an empty model still gives the heading and the
    // header row, with count 0.
    do {
        if (first > 0)
            surface.breakPage();
        const int count = std::min(perPage, rows - first);
        // The painted size covers the header, count rows and the bottom border. The label numbers
        // rows from 1.
        surface.drawScaled(
            QSize(width, rowHeight * (count + 1) + 1), kLeft, kTop, scale,
            [&](QPainter& p) { paintRows(p, first, count); },
            QStringLiteral("grid rows %1-%2").arg(first + 1).arg(first + count));
        first += count;
    } while (first < rows);
}

} // namespace gridprint
