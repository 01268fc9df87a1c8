// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/RecordGrid.h"

#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QHeaderView>
#include <QTableView>

// The grid belongs to parent and only shows the model: no trigger starts an edit, and rows are 18
// pixels high.
QTableView* recordGrid(QWidget* parent, QAbstractItemModel* model, const QString& accessibleName) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid->setAccessibleName(accessibleName);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 7.5));
    grid->verticalHeader()->setDefaultSectionSize(18);
    return grid;
}

// A twip is 1/1440 inch. Columns past the end of widths keep their current width.
void setColumnWidths(QTableView* grid, const QList<int>& widths) {
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, twips::toPixels(widths[c]));
}
