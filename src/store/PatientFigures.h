#pragma once

#include "common/Amount.h"

#include <QString>

class Database;

// One patient's money over the ledger rows of the patient (CodicePaziente = the card's ID).
struct PatientFigures {
    Amount charged;  // sum of Dovuto
    Amount paid;     // sum of Pagato
    Amount invoiced; // sum of Fatturato

    // "Deve a saldo": charged less paid; the diary shows it only when it is not negative.
    Amount balanceDue() const { return charged - paid; }
    // "Da fatturare": paid less invoiced; may be negative.
    Amount toInvoice() const { return paid - invoiced; }
    bool isDebtor() const { return charged > paid; }
    // What the card's BOLLO column holds: "DEVE" for a debtor, empty otherwise.
    QString debtorMark() const { return isDebtor() ? QStringLiteral("DEVE") : QString(); }
};

PatientFigures patientFigures(Database& db, qint64 patientId);
