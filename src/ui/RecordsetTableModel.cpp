// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/RecordsetTableModel.h"

#include "store/Recordset.h"

#include <algorithm>
#include <numeric>

// Shows an open record source as a grid without moving or copying its rows: m_order maps each grid
// line to a source row, and data() reads display text from the source through it. reload()
// rebuilds that map in source order and rereads the column names inside a model reset, so until it
// is first called the grid has no rows or columns. sortBy() changes only m_order and moves
// persistent indexes so selections stay on their rows. Header texts replace column names by
// position, and alignments are given per column.
RecordsetTableModel::RecordsetTableModel(Recordset& source, QObject* parent)
    : QAbstractTableModel(parent)
    , m_source(source) {}

void RecordsetTableModel::reload() {
    beginResetModel();
    // A closed source shows no rows and no columns. Three rows give the order {0, 1, 2}.
    const int rows = m_source.isOpen() ? m_source.recordCount() : 0;
    m_order.resize(rows);
    std::iota(m_order.begin(), m_order.end(), 0);
    m_headers = m_source.isOpen() ? m_source.columnNames() : QStringList();
    endResetModel();
}

void RecordsetTableModel::sortBy(const QList<int>& columns, Qt::SortOrder order) {
    // With no sort columns the order stays as it is and no layout signals are sent.
    if (columns.isEmpty())
        return;
    emit layoutAboutToBeChanged();
    // The persistent indexes and the old order are kept so each index can be moved to its row's
    // new line after the sort.
    const QModelIndexList before = persistentIndexList();
    QVector<int> previous = m_order;
    // Each sort key is read once, not at every comparison.
    QVector<QStringList> keys;
    for (int column : columns) {
        QStringList texts;
        texts.reserve(m_order.size());
        // Each key is indexed by source row, which is what the comparator gets from m_order.
        for (int row = 0; row < m_order.size(); ++row)
            texts << m_source.textAt(row, column);
        keys << texts;
    }
    // Rows equal on every key return false and, being a stable sort, keep their current relative
    // order, also when descending.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const QStringList& texts : keys) {
            const int c = texts[a].compare(texts[b], Qt::CaseInsensitive);
            if (c != 0)
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    QVector<int> where(m_order.size());
    for (int i = 0; i < m_order.size(); ++i)
        where[m_order[i]] = i;
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(where[previous[index.row()]], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int RecordsetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_order.size());
}

int RecordsetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant RecordsetTableModel::data(const QModelIndex& index, int role) const {
    // A line past the current order gives no data.
    if (!index.isValid() || index.row() >= m_order.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_source.textAt(m_order[index.row()], index.column());
    if (role == Qt::TextAlignmentRole && m_alignment.contains(index.column()))
        return QVariant::fromValue(m_alignment.value(index.column()));
    return {};
}

QVariant RecordsetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_headerTexts.size() ? m_headerTexts[section] : m_headers.value(section);
    return section + 1;
}

void RecordsetTableModel::setAlignment(int column, Qt::Alignment alignment) {
    // No change signal is sent; the alignment is answered on the next data request.
    m_alignment.insert(column, alignment);
}

void RecordsetTableModel::setHeaderTexts(const QStringList& texts) {
    m_headerTexts = texts;
    // With no columns the range 0..-1 would be empty, so no signal is sent.
    if (!m_headers.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_headers.size()) - 1);
}
