#pragma once

#include "store/StoreError.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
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
    // newer program (left untouched). An older file is copied aside (`<path>.v<N>.bak`), handed
    // to the step set with `setBeforeMigration`, then brought up to date.
    static std::shared_ptr<Database> open(const QString& path);
    // What runs before an older file is brought up to date (the program takes its safety copy
    // there); it must not throw. Empty: nothing.
    static void setBeforeMigration(std::function<void(Database&)> step);
    // Makes a new database file, owner-only, with the whole schema and the first-run data (the
    // example cards are compiled on `today`).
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

    // A complete copy of the database in a new owner-only file, made by the engine's online
    // backup while the connection stays open. Throws CannotCreate (with the reason) when the copy
    // cannot be made; no partial file is left.
    void backupTo(const QString& path);
    // Replaces the whole content of this database with that of a copy, in one write through the
    // engine's online backup: on any failure the database stays as it was. The copy is read,
    // never changed; one of an older version is brought up to date on a scratch file beside the
    // database first. Throws DatabaseMissing, NotADatabase, NewerDatabase or Corrupt for a copy
    // that cannot be used, Sql when the write fails. The ID counters never go back.
    void restoreFrom(const QString& copyPath);

    // Reserves the next ID of the table at once. Numbers never go back, even when the row that
    // took one is never stored. Throws CounterExhausted past the table's limit.
    qint64 reserveId(const TableDef& table);

private:
    // Opens a file that exists; the engine never creates one (new files are made owner-only
    // first).
    explicit Database(QString path);
    // The schema version of a Corvella file this program can read; throws NotADatabase or
    // NewerDatabase otherwise.
    int checkedVersion();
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
