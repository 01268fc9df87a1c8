#pragma once

#include "common/Amount.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class Database;

// What printing an invoice stores: the next number in Setup and, when the user records the
// invoice, its ledger row and its line in the patient's free notes. All of it or nothing.
struct InvoiceRecord {
    struct LedgerRow {
        qint64 patientId = 0;
        QString firstName;
        QString surname;
        QDate date;          // also gives the row its day number, so periods count the invoice
        QString description; // "Emessa fattura - num.: ..."
        Amount invoiced;     // the fee without the stamp duty
    };
    struct NotesLine {
        qint64 patientId = 0;
        // The patient's notes with the line added, from the notes as stored.
        std::function<QString(const QString&)> addTo;
    };
    QString number;     // the number the invoice carries, as Setup holds it
    QString nextNumber; // what Setup holds afterwards
    std::optional<LedgerRow> row;
    std::optional<NotesLine> notes;
};

// Stores the record in one transaction; a failure throws StoreError and stores nothing.
void recordInvoice(Database& db, const InvoiceRecord& record);
