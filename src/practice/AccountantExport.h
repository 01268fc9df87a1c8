// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/CsvFile.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;
class PrintSurface;

// The practice's figures for the accountant, as files Italian spreadsheet programs open
// directly (csv::italianSheet): amounts with a decimal comma, dates dd/mm/yyyy.
namespace accountantexport {

enum class Kind {
    Invoices, // the register of issued invoices
    Ledger,   // the patients' ledger rows
    Cash,     // the cash movements
    Totals,   // the period's totals as the general accounts show them
    Cards,    // every card, in the columns the patient import reads back
};

QList<Kind> kinds();
// The name a terminal gives: "fatture", "diario", "cassa", "totali", "schede".
QString nameOf(Kind kind);
std::optional<Kind> kindNamed(const QString& name);
// What the window offers: "Registro delle fatture emesse", ...
QString captionOf(Kind kind);

// The rows of the file, its header first. The cards are every card, whatever the period.
// Throws StoreError.
QList<QList<csv::Cell>> rows(Database& db, Kind kind, const QDate& from, const QDate& to);

// Writes the file in place of `path` atomically (a new file owner-only): the number of rows
// below the header, or nothing with `error` saying why (the previous file left as it was).
// Throws StoreError.
std::optional<int> write(Database& db, Kind kind, const QDate& from, const QDate& to,
                         const QString& path, QString* error);

// The invoice register (the rows `rows` gives for Invoices) on paper: a heading naming the
// period, a line per invoice, the number of invoices. Draws only.
void printRegister(PrintSurface& surface, const QList<QList<csv::Cell>>& register_,
                   const QDate& from, const QDate& to);

} // namespace accountantexport
