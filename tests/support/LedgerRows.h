// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// A ledger row for a test fixture: amounts as typed ("100", "12.5"), the date dd/mm/yyyy. The day
// number is the date's unless given; `dayNumber = "-"` leaves it empty, as an invoice row has it.
struct LedgerRow {
    QString date = {};
    QString patient = {}; // CodicePaziente; empty for a cash row
    QString dovuto = {};
    QString pagato = {};
    QString fatturato = {};
    QString reference = {};
    QString cash = {};     // PagamentiCtn
    QString bank = {};     // PagamentiBanca
    QString deposit = {};  // versamentoCC
    QString withdraw = {}; // Prelievi
    QString text = {};     // Prestazione eseguita
    QString dayNumber = {};
    QString surname = {};
};

// Inserts the row and returns its ID.
qint64 insertLedgerRow(Database& db, const LedgerRow& row);

// Inserts a card with this ID and surname; `columns` and `values` add more of its columns.
void insertCard(Database& db, qint64 id, const QString& surname, const QStringList& columns = {},
                const QVariantList& values = {});
