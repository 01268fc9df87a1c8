// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;
class QTableView;
class QWidget;

// A read-only grid over a model, as the layouts draw their record grids (objectName
// "MSFlexGrid1"), in a font narrow enough for a date in the layouts' column widths.
QTableView* recordGrid(QWidget* parent, QAbstractItemModel* model, const QString& accessibleName);
// Column widths in twips, from the first column on.
void setColumnWidths(QTableView* grid, const QList<int>& widths);
