// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

class Database;

// Moving a practice between a database file and a server database, in either direction.
namespace databasecopy {

struct TableCount {
    QString table;
    qint64 rows = 0;
};

// Copies every row of every table (pictures byte for byte, the ID counters too) from the
// practice at `from` into a new practice at `to`: a file that does not exist yet, or an empty
// server database. The target is made and filled in one transaction, and the row counts and the
// money totals of every table, and a checksum of every value of the tables marked `checksummed`
// (the appointment days, lists, price list), are compared before it commits: on any failure the
// target is left without a practice (no file, nothing on the server). Throws StoreError.
QList<TableCount> copy(const QString& from, const QString& to);
// The same copy of a server practice into a new file, every table read in one read-only
// repeatable-read transaction, so the file holds the practice as it was at one moment while other
// workstations go on writing (the safety copy of a server practice). Throws StoreError.
void snapshot(Database& server, const QString& file);

} // namespace databasecopy
