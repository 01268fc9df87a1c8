// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Amount.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The register of issued invoices (table FattureEmesse): one row per invoice, written with the
// invoice's number and ledger row.
namespace invoiceregister {

struct IssuedInvoice {
    qint64 number = 0;
    QDate date;
    qint64 patientId = 0;
    Amount fee; // without the stamp duty
    Amount stampDuty;
    Amount total;
    std::optional<bool> traceable; // unknown for invoices recovered from old ledger rows
    std::optional<qint64> ledgerRow;
};

// Writes the invoice's row; called inside the transaction that stores the invoice.
void add(Database& db, const IssuedInvoice& invoice);

// The invoices issued from `from` to `to`, both included, by date and number. Stored values are
// not trusted: a row whose date cannot be read is left out.
QList<IssuedInvoice> issuedBetween(Database& db, const QDate& from, const QDate& to);

// A ledger row that says an invoice was issued but has no row in the register.
struct UnrecoveredRow {
    qint64 ledgerRow = 0;
    QDate date;
    QString patient;     // surname and first name as the row holds them
    QString description; // the row's text
};
QList<UnrecoveredRow> unrecoveredBetween(Database& db, const QDate& from, const QDate& to);

// Fills the register from the ledger rows "Emessa fattura - num.: N importo: € X" written before
// it existed; rows whose number or patient cannot be read stay out (see unrecoveredBetween).
// Returns how many invoices were recovered.
int recoverFromLedger(Database& db);

// Reads "Emessa fattura - num.: N importo: € 12.50": the number and the total, when they are
// there.
struct IssuedLine {
    std::optional<qint64> number;
    std::optional<Amount> total;
};
IssuedLine readIssuedLine(const QString& description);

} // namespace invoiceregister
