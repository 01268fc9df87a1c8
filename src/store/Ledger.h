#pragma once

#include "common/Amount.h"

#include <QString>

class Database;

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

// The sums of a period's rows, as the summaries and the general accounting show them.
struct PeriodTotals {
    int rows = 0;
    Amount charged;      // Dovuto, "Maturato"
    Amount paid;         // Pagato, "Incassato"
    Amount invoiced;     // Fatturato
    Amount cashPayments; // PagamentiCtn
    Amount bankPayments; // PagamentiBanca
    Amount deposits;     // versamentoCC
    Amount withdrawals;  // Prelievi

    // "Da fatturare": paid less invoiced; may be negative.
    Amount toInvoice() const { return paid - invoiced; }
    // "Da incassare": charged less paid when that is positive, otherwise 0.
    Amount toCollect() const { return charged > paid ? charged - paid : Amount{}; }
    // "Liquidità di cassa": invoiced less deposits and cash payments, plus withdrawals.
    Amount cashOnHand() const { return invoiced - deposits - cashPayments + withdrawals; }
};

// The seven sums and the row count of the rows between two day numbers, both included, summed
// exactly by the engine in one pass.
PeriodTotals periodTotals(Database& db, qint64 fromDay, qint64 toDay);

} // namespace ledger
