// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// Exact sums of a table's amount columns, summed by the engine.
namespace sums {

// A selection of a table's rows: a condition and the values bound to it.
struct RowSelection {
    QString condition;
    QVariantList params;
};

// Amount columns of the selected rows summed exactly by the engine in one pass. A value that
// cannot be read as an amount (text, a real number, a whole number past what the store writes:
// fmt::storedAmount) is left out of its column's sum; the column is named in `unreadableColumns`.
struct AmountSums {
    int rows = 0;
    QList<AmountSum> sums; // one per column, in the order asked for
    QStringList unreadableColumns;

    bool operator==(const AmountSums&) const = default;
};
AmountSums sumAmounts(Database& db, const QString& table, const RowSelection& rows,
                      const QStringList& columns);

// SQL condition: one of the columns holds a value that cannot be read as an amount.
QString unreadableCondition(const QStringList& columns);

} // namespace sums
