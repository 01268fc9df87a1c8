// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class Database;

// What printing an invoice stores: the next number in Setup, its line in the register of issued
// invoices and, when the user records the invoice, its ledger row and its line in the patient's
// free notes. All of it or nothing.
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
    // The invoice's line in the register of issued invoices; its ledger row is filled in here.
    struct Issued {
        QDate date;
        qint64 patientId = 0;
        Amount fee; // without the stamp duty
        Amount stampDuty;
        bool traceable = false;
    };
    QString number;     // the number the invoice carries, as Setup holds it
    QString nextNumber; // what Setup holds afterwards
    std::optional<LedgerRow> row;
    std::optional<NotesLine> notes;
    std::optional<Issued> issued;
};

// Stores the record in one transaction; a failure throws StoreError and stores nothing.
void recordInvoice(Database& db, const InvoiceRecord& record);
