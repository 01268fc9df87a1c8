#pragma once

#include "store/StoreError.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct TableDef;

// One prepared SQL statement. Values are bound as parameters, never pasted into the SQL text.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the values to ?1, ?2, ... after resetting the statement.
    Statement& bind(const QVariantList& values);
    // Steps once; true while a row is available.
    bool step();
    // Runs to the end, for statements that return no rows.
    void run();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    // The text's UTF-8 bytes, valid until the next step.
    QByteArrayView utf8(int column) const;
    // NULL gives an invalid QVariant, INTEGER qint64, REAL double, TEXT QString, BLOB QByteArray.
    QVariant value(int column) const;

private:
    void check(int rc) const;
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A practice database file: one SQLite connection per path, shared by every record source on it.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The open connection to an existing Corvella database. Throws DatabaseMissing for a path
    // that names no file, NotADatabase for a file of another kind, NewerDatabase for a file of a
    // newer program (left untouched). An older file is copied aside, then brought up to date.
    static std::shared_ptr<Database> open(const QString& path);
    // Makes a new database file with the whole schema and the first-run data (the example cards
    // are compiled on `today`).
    static std::shared_ptr<Database> create(const QString& path, const QDate& today);
    // Whether the path is a Corvella database this program can open, without keeping it open.
    static bool exists(const QString& path);

    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    void exec(const QString& sql, const QVariantList& params = {});
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // A complete copy of the database in a new file, made by the engine's online backup while
    // the connection stays open. Throws CannotCreate (with the reason) when the copy cannot be
    // made; no partial file is left.
    void backupTo(const QString& path);

    // Reserves the next ID of the table at once. Numbers never go back, even when the row that
    // took one is never stored. Throws CounterExhausted past the table's limit.
    qint64 reserveId(const TableDef& table);

private:
    explicit Database(QString path);
    void configure();
    void registerFunctions();
    void migrate(int fromVersion);

    QString m_path;
    sqlite3* m_db = nullptr;
};

// A write unit: rolls back unless committed. Nests through savepoints.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    QString m_name;
    bool m_done = false;
};
