#include "store/Ledger.h"

#include "store/Database.h"
#include "store/Schema.h"

namespace ledger {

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
    return QStringLiteral(
               "SELECT %1 FROM Fatti WHERE %2 BETWEEN ? AND ? ORDER BY %2 DESC, Fatti.ID")
        .arg(columns, day);
}

QString patientSelect(const QString& columns) {
    return QStringLiteral("SELECT %1 FROM Fatti WHERE CodicePaziente = ? ORDER BY Fatti.ID")
        .arg(columns);
}

PeriodTotals periodTotals(Database& db, qint64 fromDay, qint64 toDay) {
    Statement st(db,
                 QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Dovuto), 0), COALESCE(SUM(Pagato), "
                                "0), COALESCE(SUM(Fatturato), 0), COALESCE(SUM(PagamentiCtn), 0), "
                                "COALESCE(SUM(PagamentiBanca), 0), COALESCE(SUM(versamentoCC), 0), "
                                "COALESCE(SUM(Prelievi), 0) FROM Fatti WHERE %1")
                     .arg(dayNumberBetween(QStringLiteral("DateDiffer"))));
    st.bind({fromDay, toDay});
    PeriodTotals totals;
    if (st.step()) {
        totals.rows = int(st.int64(0));
        Amount* sums[] = {&totals.charged,      &totals.paid,         &totals.invoiced,
                          &totals.cashPayments, &totals.bankPayments, &totals.deposits,
                          &totals.withdrawals};
        for (int i = 0; i < 7; ++i)
            *sums[i] = Amount{st.int64(i + 1)};
    }
    return totals;
}

} // namespace ledger
