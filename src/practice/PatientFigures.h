// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"

#include <QString>
#include <QStringList>

class Database;

// One patient's money over the ledger rows of the patient (CodicePaziente = the card's ID),
// summed exactly by the engine (ledger::sumAmounts).
struct PatientFigures {
    int rows = 0;
    AmountSum charged;  // sum of Dovuto
    AmountSum paid;     // sum of Pagato
    AmountSum invoiced; // sum of Fatturato
    // The columns in which some row holds a value that cannot be read as an amount (left out of
    // the sums).
    QStringList unreadableColumns;

    // The amount columns summed, in the order above.
    static QStringList columns();

    // "Deve a saldo": charged less paid; the diary shows it only when it is not negative.
    AmountSum balanceDue() const { return charged - paid; }
    // "Da fatturare": paid less invoiced; may be negative.
    AmountSum toInvoice() const { return paid - invoiced; }
    bool isDebtor() const { return charged > paid; }
    // What the card's BOLLO column holds: "DEVE" for a debtor, empty otherwise.
    QString debtorMark() const { return isDebtor() ? QStringLiteral("DEVE") : QString(); }
};

PatientFigures patientFigures(Database& db, qint64 patientId);
