// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTableModel>
#include <QVector>

class Recordset;

// A grid's view of an open record source: one row per row of the source, one column per
// column, display text only. Sorting reorders the grid, never the source.
class RecordsetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetTableModel(Recordset& source, QObject* parent = nullptr);

    // Shows the source's rows again, in source order (after it was opened again).
    void reload();
    // Orders the rows by these columns, comparing text without regard to case.
    void sortBy(const QList<int>& columns, Qt::SortOrder order);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void setAlignment(int column, Qt::Alignment alignment);
    // The source's row shown on a grid line.
    int sourceRow(const QModelIndex& index) const { return m_order.value(index.row(), -1); }
    // Header texts shown instead of the column names, from the first column on (blanks kept).
    void setHeaderTexts(const QStringList& texts);

private:
    Recordset& m_source;
    QVector<int> m_order; // grid row -> source row
    QStringList m_headers;
    QStringList m_headerTexts;
    QHash<int, Qt::Alignment> m_alignment;
};
