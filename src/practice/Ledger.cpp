// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/Ledger.h"

#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Schema.h"

namespace ledger {

// The two placeholders follow the day-number expression, so callers bind the first and then the
// last day number; BETWEEN includes both ends.
QString dayNumberBetween(const QString& column) {
    return schema::dayNumberExpr(column) + QStringLiteral(" BETWEEN ? AND ?");
}

QString periodSelect(const QString& columns, const QString& orderBy) {
    // The rows come through the day-number index, then in the order asked for. (Selecting the
    // IDs first in a subquery saved the file engine nothing measurable and made a server read
    // the whole ledger.)
    return QStringLiteral("SELECT %1 FROM Fatti WHERE %2 ORDER BY %3")
        .arg(columns, dayNumberBetween(QStringLiteral("DateDiffer")), orderBy);
}

// The day-number expression fills both %2 markers, in the condition and in the ORDER BY, so the
// descending sort runs over the same expression the filter uses; Fatti.ID orders the rows within
// one day.
QString periodSelectNewestDayFirst(const QString& columns) {
    const QString day = schema::dayNumberExpr(QStringLiteral("DateDiffer"));
    return QStringLiteral(
               "SELECT %1 FROM Fatti WHERE %2 BETWEEN ? AND ? ORDER BY %2 DESC, Fatti.ID")
        .arg(columns, day);
}

QString patientSelect(const QString& columns) {
    return QStringLiteral("SELECT %1 FROM Fatti WHERE CodicePaziente = ? ORDER BY Fatti.ID")
        .arg(columns);
}

RowSelection periodRows(qint64 fromDay, qint64 toDay) {
    return {dayNumberBetween(QStringLiteral("DateDiffer")), {fromDay, toDay}};
}

// CodicePaziente holds the card's ID as text, so the ID is bound as its decimal string, e.g. 42 as
// "42".
RowSelection patientRows(qint64 patientId) {
    return {QStringLiteral("CodicePaziente = ?"), {QString::number(patientId)}};
}

AmountSums sumAmounts(Database& db, const RowSelection& rows, const QStringList& columns) {
    return sums::sumAmounts(db, QStringLiteral("Fatti"), rows, columns);
}

// Lists at most kNamed of the selected rows with an unreadable amount, in ID order, and runs a
// second COUNT only when that list is full; with no columns to check it returns a count of 0 and
// no rows.
UnreadableRows unreadableRows(Database& db, const RowSelection& rows, const QStringList& columns) {
    UnreadableRows result;
    if (columns.isEmpty())
        return result;
    const QString where =
        rows.condition + QStringLiteral(" AND ") + sums::unreadableCondition(columns);
    Statement named(db, QStringLiteral("SELECT ID, Data, \"Prestazione eseguita\", Riferimento "
                                       "FROM Fatti WHERE %1 ORDER BY ID LIMIT %2")
                            .arg(where)
                            .arg(UnreadableRows::kNamed));
    named.bind(rows.params);
    while (named.step()) {
        const QString done = named.text(2).trimmed();
        // The description falls back to Riferimento when Prestazione eseguita is blank, as on a
        // cash row.
        result.named << UnreadableRows::Row{named.int64(0), named.text(1),
                                            done.isEmpty() ? named.text(3).trimmed() : done};
    }
    result.count = int(result.named.size());
    // A full list may hide more rows: with 37 bad rows the first query returns 10, and the COUNT
    // gives 37; fewer than 10 means the list already holds them all.
    if (result.count == UnreadableRows::kNamed)
        result.count =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Fatti WHERE %1").arg(where), rows.params)
                .toInt();
    return result;
}

QStringList periodTotalColumns() {
    return {QStringLiteral("Dovuto"),         QStringLiteral("Pagato"),
            QStringLiteral("Fatturato"),      QStringLiteral("PagamentiCtn"),
            QStringLiteral("PagamentiBanca"), QStringLiteral("versamentoCC"),
            QStringLiteral("Prelievi")};
}

// Copies the sums by position, so index i of sums.sums must be column i of periodTotalColumns();
// value(i) gives a default AmountSum for a missing position.
PeriodTotals periodTotalsOf(const AmountSums& sums) {
    PeriodTotals totals;
    totals.rows = sums.rows;
    AmountSum* figures[] = {&totals.charged,      &totals.paid,         &totals.invoiced,
                            &totals.cashPayments, &totals.bankPayments, &totals.deposits,
                            &totals.withdrawals};
    for (int i = 0; i < int(std::size(figures)); ++i)
        *figures[i] = sums.sums.value(i);
    totals.unreadableColumns = sums.unreadableColumns;
    return totals;
}

PeriodTotals periodTotals(Database& db, qint64 fromDay, qint64 toDay) {
    return periodTotalsOf(sumAmounts(db, periodRows(fromDay, toDay), periodTotalColumns()));
}

// Opens the recordset on the period's rows, then sums and names the unreadable rows over the same
// selection through the recordset's database, so the list and its totals cover one set of rows;
// rows are named only for the columns the sums found unreadable.
PeriodReading readPeriod(Recordset& rows, const QString& select, qint64 fromDay, qint64 toDay,
                         const QStringList& summed) {
    const RowSelection selection = periodRows(fromDay, toDay);
    rows.setRecordSource(select, selection.params);
    rows.refresh();
    PeriodReading reading;
    reading.sums = sumAmounts(*rows.database(), selection, summed);
    reading.unreadable =
        unreadableRows(*rows.database(), selection, reading.sums.unreadableColumns);
    return reading;
}

} // namespace ledger
