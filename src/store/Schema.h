// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a column holds and how the store keeps it.
enum class ColumnKind {
    Counter, // the row's ID
    Text,    // plain text, limit = most characters a screen lets the user type (0: free)
    Memo,    // formatted text (Qt rich text) of any length
    Date,    // a calendar date, kept as yyyy-mm-dd, shown dd/mm/yyyy
    Amount,  // euro, kept exactly as ten-thousandths
    Flag,    // yes/no
    Number,  // whole number
    Picture, // an image, kept as the bytes of the file it came from (any format Qt reads)
};

struct ColumnDef {
    QString name;
    ColumnKind kind;
    int limit = 0;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    qint64 maxId = 0; // highest ID the counter may give; 0 for no limit

    // Index of a column, matched without regard to case; -1 when the table has none.
    int columnIndex(const QString& name) const;
    QHash<QString, int> lookup; // lower-cased name -> index
    // A date or amount that once held a value cannot go back to empty (the ledger's rule).
    bool filledStaysFilled = false;
    // A copy of the practice compares a checksum of every value besides the row count (the
    // tables that hold text moved in from the program folder's files).
    bool checksummed = false;
};

// A saved query of the database and the table its rows are written back to.
struct ViewDef {
    QString name;
    QString baseTable;
    QString select;
};

namespace schema {

// The engines a database can live on. The SQL of the screens and the store is the same on both;
// only the schema's types and the engines' own bookkeeping differ.
enum class Dialect { Sqlite, Postgres };

inline constexpr int kVersion = 12;
// The lines of one page of the appointment book (AgendaGiorni's Riga1..Riga124).
inline constexpr int kDayLines = 124;
// Marks a SQLite file as a Corvella database (PRAGMA application_id).
inline constexpr int kApplicationId = 0x436F7276;

// A day-number column (Fatti.DateDiffer, Pazienti.MedicoOperatore) as a number, or NULL when the
// text is not plain digits (or too long to be a day), so ranges compare numbers, not text. An
// index on the expression over DateDiffer keeps period selections fast. The same SQL on every
// engine.
QString dayNumberExpr(const QString& column);

// SQL: an amount column holds an amount the store could have written (fmt::storedAmount), a whole
// number within Amount::kStoredLimit; NULL for a NULL. The same SQL on every engine.
QString readableAmount(const QString& column);

const QList<TableDef>& tables();
const QList<ViewDef>& views();
// The table or the base table of a saved query, by name without regard to case; null if none.
const TableDef* table(const QString& name);
const ViewDef* view(const QString& name);

// The 52 tooth columns in chart order: permanent 11-18, 21-28, 31-38, 41-48, then deciduous.
QStringList toothColumns();

// Statements that build the whole schema of a new database.
QStringList createStatements(Dialect dialect);
// A column's definition as CREATE TABLE and ALTER TABLE ... ADD COLUMN take it.
QString columnSql(const ColumnDef& column, Dialect dialect);
// One table of the catalogue as it is made, for a migration that adds it.
QString createTableSql(const TableDef& table, Dialect dialect);
// The tables of the appointment days, the per-patient lists, the price list and the record of
// imported files, and their indexes (schema version 5).
QStringList programFileTables();
QStringList programFileIndexes();
// The index of the periodontal exams (EsamiParodontali, schema version 7): an exam per card and
// date.
QString periodontalExamIndex();
// The access log's index by patient and time (schema version 8).
QString accessLogIndex();
// One version of a practice text per key and number.
QString practiceTextIndex();
// The consent forms, the signed consents and the price list's treatment categories, and their
// indexes (schema version 11).
QStringList consentTables();
QStringList consentIndexes();
// The contacts log's index by patient and time.
QString contactIndex();
// On a server: triggers made by the role that makes the schema (the owner of the tables), which
// refuse every UPDATE, DELETE and TRUNCATE of the access log, whoever runs it; rows are only
// added.
QStringList accessLogGuards();
// The index over the ledger's day numbers (dropped and made again when its expression changes).
QString dayNumberIndexSql(Dialect dialect);

// Text comparisons and orderings of the screens' queries: they ignore case for every Italian
// letter ("DEVE" equals "Deve", "è" equals "È"). Each comparison takes one bound value (a ? mark);
// `expression` is SQL of our own, such as a quoted column name, never user text.
QString equalsIgnoringCase(const QString& expression);
QString differsIgnoringCase(const QString& expression);
QString orderIgnoringCase(const QString& expression);

// A condition that a column still holds a value read from it (a NULL read: still NULL); a value
// goes to `params`. Writes that must not overwrite another workstation's change add it.
QString holdsAsRead(const QString& column, const QVariant& read, QVariantList& params);

// A name as SQL text: always double-quoted, so names with blanks or digits need no care.
QString quoted(const QString& name);

} // namespace schema
