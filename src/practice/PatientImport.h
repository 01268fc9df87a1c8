// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"
#include "common/CsvFile.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

// Patients moving in from another program's spreadsheet export: each column of the file taken
// into a box of the card, every row judged before anything is stored (a new card, a card already
// there, or rejected and why), then the new cards made in one transaction.
namespace patientimport {

// The card's boxes a column can go to; None leaves the column out.
enum class Field {
    None,
    Surname,
    Name,
    TaxCode,
    BirthDate,
    Phone,
    Mobile,
    Email,
    Address,
    PostCode,
    Town,
    Province,
    Notes,
    Balance,
};

// Every field, None first, in the order the mapping offers them.
QList<Field> fields();
// The field's name for the user: "(nessuna)", "Cognome", "Saldo dovuto", ...
QString caption(Field field);
// Each column's field guessed from its heading ("Cognome", "CF", "Nato il", "Città", ...); a
// field goes to the first column that names it, every other column to None.
QList<Field> guessMapping(const QStringList& header);

// A row as it would be stored. The address carries the postcode, town and province after it
// ("Via Roma 1, 20100 Milano (MI)"): the card has one address box.
struct Card {
    QString surname;
    QString name;
    QString taxCode;
    std::optional<QDate> birthDate;
    QString phone;
    QString mobile;
    QString email;
    QString address;
    QString notes;
    Amount balance; // owed to the practice; negative for a credit
};

enum class Verdict { New, Present, Rejected };

struct RowPlan {
    int rowNumber = 0; // as the spreadsheet shows it, the header being row 1
    Verdict verdict = Verdict::New;
    QString reason;       // why it is rejected, or what it matches when present
    QStringList warnings; // stored all the same (a tax code that fails its check)
    qint64 presentId = 0; // the card already there, 0 for an earlier row of the file
    Card card;
};

// A row's cells taken through the mapping: a new card, or rejected (no surname, a birth date or
// balance that cannot be read, a text longer than its box), with its warnings.
RowPlan readRow(const QStringList& cells, const QList<Field>& mapping, int rowNumber);

struct Plan {
    // What stops the whole import (no column for the surname), empty when it can go on.
    QString problem;
    QList<RowPlan> rows;
    int newCards = 0;
    int present = 0;
    int rejected = 0;

    // "Importati: N pazienti, D già presenti, R scartati".
    QString summary() const;
    // The same before anything is stored: "Da importare: N pazienti, D già presenti, R scartati".
    QString dryRunSummary() const;
    // A line per row, and per warning: "Riga 2 (Rossi Mario): nuova scheda", "Riga 7: scartata:
    // manca il cognome", "Riga 9 (Verdi Anna): già presente (scheda ID 12)".
    QStringList details() const;
};

// Told how many rows of how many are done; answers false to stop (nothing is stored).
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

// Judges every row against the cards stored and the rows before it: present when a card has
// the same tax code or, where either has none, the same surname, name and birth date (ignoring
// case). Stores nothing.
Plan plan(Database& db, const csv::Table& table, const QList<Field>& mapping);

// Judges the rows again and stores the new cards in one transaction, as the card's "Aggiungi"
// makes them (ID from the counter, status "In corso", compiled today, current), each marked as
// moved in from another database by a picture of its row as it came; a balance becomes a ledger
// row of today ("Saldo dal programma precedente") and, when owed, the debtor mark. Throws
// StoreError, storing nothing; stopped through `progress`, it stores nothing and says so in the
// plan's problem.
Plan run(Database& db, const csv::Table& table, const QList<Field>& mapping, const QDate& today,
         const Progress& progress = {});

// The picture of a row as it came from the other program, shown by the photo archive's first
// tab, which the patient queries read as the mark of a card that moved in: a PNG of a line per
// filled cell. Needs the application object (fonts).
QByteArray rowPicture(const QStringList& header, const QStringList& cells, const QDate& today);

} // namespace patientimport
