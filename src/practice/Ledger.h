// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"
#include "store/AmountSums.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class Recordset;

// Selections over the ledger Fatti shared by the money screens.
namespace ledger {

// SELECT text for the rows whose day number lies between two bounds, both included; bind the
// first and last day numbers as its two values. Day numbers compare as numbers, and rows without
// one (invoices not yet saved again) fall outside every period.
QString periodSelect(const QString& columns, const QString& orderBy = QStringLiteral("Fatti.ID"));

// The same rows newest day first, the rows of one day in entry order: the engine walks the
// day-number index backwards and sorts only within each day.
QString periodSelectNewestDayFirst(const QString& columns);

// SQL condition: a day-number column lies between two bound values, both included.
QString dayNumberBetween(const QString& column);

// SELECT text for one patient's rows in entry order; bind the patient's ID.
QString patientSelect(const QString& columns = QStringLiteral("*"));

using sums::AmountSums;
using sums::RowSelection;

// The rows between two day numbers, both included.
RowSelection periodRows(qint64 fromDay, qint64 toDay);
// One patient's rows.
RowSelection patientRows(qint64 patientId);

// The amount columns of the selected ledger rows, summed exactly (sums::sumAmounts).
AmountSums sumAmounts(Database& db, const RowSelection& rows, const QStringList& columns);

// The selected rows holding, in one of the columns, a value that cannot be read as an amount:
// how many, and the first few in entry order, named as the user finds them on the screens.
struct UnreadableRows {
    static constexpr int kNamed = 10;
    struct Row {
        qint64 id = 0;
        QString date;        // Data as stored
        QString description; // Prestazione eseguita, or Riferimento for a cash row
    };
    int count = 0;
    QList<Row> named;
};
UnreadableRows unreadableRows(Database& db, const RowSelection& rows, const QStringList& columns);

// The sums of a period's rows, as the general accounting shows them: exact, so a figure too large
// to show is known to be so.
struct PeriodTotals {
    int rows = 0;
    AmountSum charged;      // Dovuto, "Maturato"
    AmountSum paid;         // Pagato, "Incassato"
    AmountSum invoiced;     // Fatturato
    AmountSum cashPayments; // PagamentiCtn
    AmountSum bankPayments; // PagamentiBanca
    AmountSum deposits;     // versamentoCC
    AmountSum withdrawals;  // Prelievi
    // The columns in which some row holds a value that cannot be read as an amount.
    QStringList unreadableColumns;

    // "Da fatturare": paid less invoiced; may be negative.
    AmountSum toInvoice() const { return paid - invoiced; }
    // "Da incassare": charged less paid when that is positive, otherwise 0.
    AmountSum toCollect() const { return charged > paid ? charged - paid : AmountSum{}; }
    // "Liquidità di cassa": invoiced less deposits and cash payments, plus withdrawals.
    AmountSum cashOnHand() const { return invoiced - deposits - cashPayments + withdrawals; }
};

// The columns PeriodTotals sums, in the order periodTotalsOf reads them.
QStringList periodTotalColumns();
// The totals from the sums of periodTotalColumns().
PeriodTotals periodTotalsOf(const AmountSums& sums);
// The seven sums and the row count of the rows between two day numbers, both included.
PeriodTotals periodTotals(Database& db, qint64 fromDay, qint64 toDay);

// A period's rows as a screen lists and sums them: `rows` opened on the period's rows of
// `select` (a periodSelect text), the `summed` columns summed over the same rows, and the rows
// whose amounts cannot be read named.
struct PeriodReading {
    AmountSums sums;
    UnreadableRows unreadable;
};
PeriodReading readPeriod(Recordset& rows, const QString& select, qint64 fromDay, qint64 toDay,
                         const QStringList& summed);

} // namespace ledger
