/*
 * Builds the SQL that picks ledger rows in Fatti, either by a range of day numbers over DateDiffer
 * or by patient, and runs totals over them. A RowSelection pairs a WHERE condition with its bound
 * values, so the same selection feeds sumAmounts, unreadableRows and periodTotals. Each amount
 * column is summed in two parts that are rebuilt here in 128 bits, and values the engine cannot
 * read as amounts are counted instead of summed.
 */
#include "store/Ledger.h"

#include "store/Database.h"
#include "store/Schema.h"

namespace ledger {

// BETWEEN includes both ends; the two placeholders take the first and the last day number.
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

QString periodSelectNewestDayFirst(const QString& columns) {
    const QString day = schema::dayNumberExpr(QStringLiteral("DateDiffer"));
    // The day expression appears in both WHERE and ORDER BY, since arg fills every %2. Rows of the
    // same day come in ID order.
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

RowSelection patientRows(qint64 patientId) {
    // The ID is bound as text, the form in which recordInvoice writes CodicePaziente.
    return {QStringLiteral("CodicePaziente = ?"), {QString::number(patientId)}};
}

namespace {

// Each value is summed as its whole billions of units and the rest: two engine sums that no
// number of rows can overflow (a plain SUM fails on a file past 64 bits and gives a number of
// any size on a server), put together exactly here.
constexpr qint64 kSplit = 1000000000;

QString unreadableCondition(const QStringList& columns) {
    // Matches a row where any listed column holds a value that is not NULL and is not a readable
    // amount. NULL counts as empty, not as unreadable.
    QStringList any;
    for (const QString& column : columns)
        any << QStringLiteral("(%1 IS NOT NULL AND NOT %2)")
                   .arg(schema::quoted(column), schema::readableAmount(schema::quoted(column)));
    return u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

} // namespace

AmountSums sumAmounts(Database& db, const RowSelection& rows, const QStringList& columns) {
    return sumAmounts(db, QStringLiteral("Fatti"), rows, columns);
}

AmountSums sumAmounts(Database& db, const QString& table, const RowSelection& rows,
                      const QStringList& columns) {
    // After COUNT(*), each column adds three results: the sum of its whole billions, the sum of
    // the rest, and its unreadable count (non-NULL values minus readable ones). The CASE turns
    // unreadable values into NULL, which SUM skips, and COALESCE turns a sum over no rows into 0.
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString& name : columns) {
        const QString column = schema::quoted(name);
        const QString readable = schema::readableAmount(column);
        parts << QStringLiteral("COALESCE(SUM(CASE WHEN %1 THEN %2 / %3 END), 0)")
                     .arg(readable, column, QString::number(kSplit))
              << QStringLiteral("COALESCE(SUM(CASE WHEN %1 THEN %2 % %3 END), 0)")
                     .arg(readable, column, QString::number(kSplit))
              << QStringLiteral("COUNT(%1) - COUNT(CASE WHEN %2 THEN 1 END)").arg(column, readable);
    }
    Statement st(db,
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(parts.join(QStringLiteral(", ")), schema::quoted(table), rows.condition));
    st.bind(rows.params);
    AmountSums result;
    if (!st.step())
        return result;
    result.rows = int(st.int64(0));
    for (int i = 0; i < columns.size(); ++i) {
        // Column i's results sit at 1+3i to 3+3i; for i = 1 that is 4, 5 and 6. For example,
        // 2,500,000,123 units split into 2 and 500,000,123 and are rebuilt as 2*1000000000 +
        // 500000123. The __int128 keeps the product from overflowing.
        const int at = 1 + 3 * i;
        result.sums << AmountSum::ofUnits(__int128(st.int64(at)) * kSplit + st.int64(at + 1));
        if (st.int64(at + 2) > 0)
            result.unreadableColumns << columns[i];
    }
    return result;
}

UnreadableRows unreadableRows(Database& db, const RowSelection& rows, const QStringList& columns) {
    UnreadableRows result;
    // Returns early because an empty list would make the condition "()", which is not valid SQL.
    if (columns.isEmpty())
        return result;
    const QString where = rows.condition + QStringLiteral(" AND ") + unreadableCondition(columns);
    Statement named(db, QStringLiteral("SELECT ID, Data, \"Prestazione eseguita\", Riferimento "
                                       "FROM Fatti WHERE %1 ORDER BY ID LIMIT %2")
                            .arg(where)
                            .arg(UnreadableRows::kNamed));
    named.bind(rows.params);
    while (named.step()) {
        // A blank description falls back to Riferimento.
        const QString done = named.text(2).trimmed();
        result.named << UnreadableRows::Row{named.int64(0), named.text(1),
                                            done.isEmpty() ? named.text(3).trimmed() : done};
    }
    result.count = int(result.named.size());
    // At most kNamed rows are named. Exactly kNamed may mean there are more, so a COUNT(*) over
    // the same condition gives the full count.
    if (result.count == UnreadableRows::kNamed)
        result.count =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Fatti WHERE %1").arg(where), rows.params)
                .toInt();
    return result;
}

PeriodTotals periodTotals(Database& db, qint64 fromDay, qint64 toDay) {
    // figures must list the totals in the same order as these columns, because the sums come back
    // by position.
    const AmountSums sums =
        sumAmounts(db, periodRows(fromDay, toDay),
                   {QStringLiteral("Dovuto"), QStringLiteral("Pagato"), QStringLiteral("Fatturato"),
                    QStringLiteral("PagamentiCtn"), QStringLiteral("PagamentiBanca"),
                    QStringLiteral("versamentoCC"), QStringLiteral("Prelievi")});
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

} // namespace ledger
