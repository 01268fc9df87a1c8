// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantList>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

// The database engine alone, without the store and the screens, for the benchmarks' side-by-side
// figures: the sqlite3 library on the same file with the program's cache size, temporary store
// and synchronisation, or libpq on the same server database with the statement the program sends.
// Statements are prepared once and run as often as asked; a failure ends the program with the
// engine's message, as a benchmark has no one to tell.
class BareEngine {
public:
    // A file path, or a postgresql:// URI (the password from the environment or ~/.pgpass).
    explicit BareEngine(const QString& location);
    ~BareEngine();
    BareEngine(const BareEngine&) = delete;
    BareEngine& operator=(const BareEngine&) = delete;

    bool isServer() const { return m_pg != nullptr; }

    // Prepares the store's SQL (? marks, double-quoted names); the handle for run().
    int prepare(const QString& sql);

    // What running a statement read: its rows, and a sum over every value (whole numbers by
    // value, text and bytes by length) so nothing read can be skipped.
    struct Read {
        qint64 rows = 0;
        qint64 sum = 0;
    };
    // Runs the statement with the values bound (whole numbers, text, bytes or null) and reads
    // every value of every row the engine gives.
    Read run(int statement, const QVariantList& values = {});

private:
    [[noreturn]] void fail(const QString& what) const;

    sqlite3* m_sqlite = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
    pg_conn* m_pg = nullptr;
    std::vector<QByteArray> m_names; // the server's prepared statements
};
