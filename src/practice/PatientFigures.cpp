// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientFigures.h"

#include "practice/Ledger.h"

QStringList PatientFigures::columns() {
    return {QStringLiteral("Dovuto"), QStringLiteral("Pagato"), QStringLiteral("Fatturato")};
}

// The sums come back in the order of columns(), so index 0 is Dovuto, 1 Pagato and 2 Fatturato; a
// missing position gives a default AmountSum.
PatientFigures patientFigures(Database& db, qint64 patientId) {
    const ledger::AmountSums sums =
        ledger::sumAmounts(db, ledger::patientRows(patientId), PatientFigures::columns());
    PatientFigures figures;
    figures.rows = sums.rows;
    figures.charged = sums.sums.value(0);
    figures.paid = sums.sums.value(1);
    figures.invoiced = sums.sums.value(2);
    figures.unreadableColumns = sums.unreadableColumns;
    return figures;
}
