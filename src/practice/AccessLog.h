// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Database;
struct RowChange;

// The access log ("Registro degli accessi"): one row per event (a login, a failed login, a
// patient's screen opened, a row changed), with its time in UTC, the user, the workstation and
// the patient. Each row carries the SHA-256 of the previous row's hash and its own content, and
// the table RegistroFine keeps the last hash, so editing, removing, inserting or swapping rows,
// or dropping the last one, breaks the chain.
namespace accesslog {

struct Entry {
    QDateTime when; // in any time zone; stored as UTC
    QString user;
    QString workstation;
    std::optional<qint64> patient;
    QString event;
    QString detail;
};

// Appends a row, in the caller's transaction when there is one (a change and its log row are
// stored together or not at all). On a server the last hash's table is locked until the
// transaction ends, so two workstations never fork the chain.
void append(Database& db, const Entry& entry);

// The entry of a row change: "Modifica", "Nuova riga", "Cancellazione" ("Scheda cancellata" for a
// card), the detail naming the table, the row and each column's value before and after.
Entry changeEntry(const RowChange& change);

// The hash a row must carry, as lower-case hex.
QString rowHash(const QString& previous, qint64 id, const QString& moment, const QString& user,
                const QString& workstation, const QString& patient, const QString& event,
                const QString& detail);

// Rows as the lists show them, newest first.
struct Row {
    qint64 id = 0;
    QDateTime when; // UTC; invalid when the stored text is no time
    QString moment; // as stored
    QString user;
    QString workstation;
    std::optional<qint64> patient;
    QString event;
    QString detail;
};
struct Filter {
    std::optional<qint64> patient;
    QString user;  // empty: every user
    QString event; // empty: every event
    QDate from;    // local days, both included; invalid: no bound
    QDate to;
};
// The events a list can be filtered by.
QStringList eventKinds();
// At most `limit` rows, the newest; `more` tells whether older ones were left out.
QList<Row> rows(Database& db, const Filter& filter, int limit, bool* more = nullptr);

// The walk of the whole chain.
struct Verification {
    qint64 rows = 0;
    // The ID of the first row whose hash does not follow, if any.
    std::optional<qint64> brokenAt;
    // The chain is whole but ends before the last hash recorded: rows were dropped at its end.
    bool endMissing = false;
    bool intact() const { return !brokenAt && !endMissing; }
};
Verification verify(Database& db);

} // namespace accesslog
