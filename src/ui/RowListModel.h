// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <functional>

// A read-only grid over rows a window holds (the access log's, the recall list's): the columns'
// headers and the text of each cell. The window keeps the rows and hands them over again after
// reading new ones.
template <class Row> class RowListModel : public QAbstractTableModel {
public:
    using CellText = std::function<QString(const Row& row, int column)>;

    RowListModel(QStringList headers, CellText cellText, QObject* parent)
        : QAbstractTableModel(parent)
        , m_headers(std::move(headers))
        , m_cellText(std::move(cellText)) {}

    void setRows(const QList<Row>* rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !m_rows ? 0 : int(m_rows->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_headers.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !m_rows || role != Qt::DisplayRole)
            return {};
        return m_cellText(m_rows->at(index.row()), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        return {};
    }

private:
    QStringList m_headers;
    CellText m_cellText;
    const QList<Row>* m_rows = nullptr;
};
