// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/StoreError.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class Connection;
class Cursor;
struct TableDef;

// One prepared SQL statement. Values are bound as parameters, never pasted into the SQL text.
// The SQL is the same on every engine: ? marks for values, double-quoted names.
class Database;
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the values to the ? marks in order, after resetting the statement.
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
    // The same, or a view without data for NULL.
    QByteArrayView utf8OrNull(int column) const;
    // NULL gives an invalid QVariant, whole numbers qint64, other numbers double, text QString,
    // bytes QByteArray.
    QVariant value(int column) const;
    // The value when it is a whole number (or a flag), without a QVariant where the engine can;
    // nothing for NULL and every other value.
    std::optional<qint64> wholeNumber(int column) const;

private:
    std::unique_ptr<Cursor> m_cursor;
};

// A row the store is about to commit a change of, as the access log records it: before and
// after of each column written (pictures not by their bytes).
struct RowChange {
    enum class Kind { Added, Changed, Deleted };
    struct Column {
        QString name;
        QVariant before;
        QVariant after;
    };
    Kind kind = Kind::Changed;
    QString table;
    qint64 id = 0;
    // The patient the row belongs to, when it belongs to one.
    std::optional<qint64> patient;
    QList<Column> columns;
};

// A practice database: a SQLite file, or a database on a PostgreSQL server named by a
// connection URI (postgresql://host:port/database?user=...). One connection per location,
// shared by every record source on it.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The open connection to an existing Corvella database. Throws DatabaseMissing for a path
    // that names no file, NotADatabase for a file of another kind, NewerDatabase for a file of a
    // newer program (left untouched); on a server also ServerUnreachable and LoginFailed. An
    // older file is copied aside (`<path>.v<N>.bak`), handed to the step set with
    // `setBeforeMigration`, then brought up to date; a server database is brought up to date in
    // one transaction.
    static std::shared_ptr<Database> open(const QString& location);
    // What runs before an older file is brought up to date (the program takes its safety copy
    // there); it must not throw. Empty: nothing.
    static void setBeforeMigration(std::function<void(Database&)> step);
    // Makes a new database with the whole schema and the first-run data (the example cards are
    // compiled on `today`): a new owner-only file, or the schema in an empty server database.
    static std::shared_ptr<Database> create(const QString& location, const QDate& today);
    // As `create`, with the rows `fill` stores instead of the first-run data, in the same
    // transaction: a failure of `fill` leaves no practice behind.
    static std::shared_ptr<Database> createWith(const QString& location,
                                                const std::function<void(Database&)>& fill);
    // Whether the location is a Corvella database this program can open, without keeping it open.
    static bool exists(const QString& location);
    // Whether the server database at the location holds nothing yet (a new practice may be made
    // there). Throws ServerUnreachable, LoginFailed or DatabaseMissing.
    static bool isEmptyServerDatabase(const QString& location);
    // Whether the location names a database on a server rather than a file.
    static bool isServerLocation(const QString& location);
    // Checks a copy of a practice file as restoring it would, only reading it: a Corvella database
    // of a version this program knows, whose pages the engine finds sound. Throws
    // DatabaseMissing, NotADatabase, NewerDatabase or Corrupt. Given the database the copy was
    // just made from, also compares the row count of every table both hold: the first table
    // that differs.
    static std::optional<QString> checkCopy(const QString& copyPath, Database* source = nullptr);
    // Where a server's password comes from when neither the user's password file nor the
    // environment give one: asked of the user, once per run (kept in memory only). The argument
    // is the location without any password; an empty answer gives up.
    static void setPasswordSource(std::function<QString(const QString& location)> ask);
    // What records each change inside its transaction, before the commit (the program's access
    // log); when it throws, the change is not stored. Empty: nothing.
    static void setChangeRecorder(std::function<void(Database&, const RowChange&)> recorder);
    // Hands a change to the recorder; called within the change's transaction.
    void recordChange(const RowChange& change);

    // The location as given (a file path, or the server URI without its password).
    QString path() const { return m_path; }
    bool isServer() const;

    void exec(const QString& sql, const QVariantList& params = {});
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // A complete copy of the file in a new owner-only file, made by the engine's online
    // backup while the connection stays open. Throws CannotCreate (with the reason) when the copy
    // cannot be made (also on a server, whose copies are the server's own); no partial file is
    // left.
    void backupTo(const QString& path);
    // Replaces the whole content of this file with that of a copy, in one write through the
    // engine's online backup: on any failure the database stays as it was. The copy is read,
    // never changed; one of an older version is brought up to date on a scratch file beside the
    // database first. Throws DatabaseMissing, NotADatabase, NewerDatabase or Corrupt for a copy
    // that cannot be used, Sql when the write fails. The ID counters never go back.
    void restoreFrom(const QString& copyPath);

    // Reserves the next ID of the table at once. Numbers never go back, even when the row that
    // took one is never stored, and two workstations never get the same one. Throws
    // CounterExhausted past the table's limit.
    qint64 reserveId(const TableDef& table);

    // Within a transaction: no other workstation writes these tables until it ends (reading
    // goes on). A file has one writer at a time anyway.
    void lockForBulkWrite(const QStringList& tables);

    Connection& connection() { return *m_connection; }

private:
    friend class Transaction;
    Database(QString path, std::unique_ptr<Connection> connection);
    static std::unique_ptr<Connection> connect(const QString& location);
    // The schema version of a Corvella database this program can read; throws NotADatabase or
    // NewerDatabase otherwise.
    int checkedVersion();
    void migrate(int fromVersion);
    // The whole schema and the rows `fill` stores, in one transaction.
    void build(const std::function<void(Database&)>& fill);

    QString m_path;
    std::unique_ptr<Connection> m_connection;
    int m_transactionDepth = 0;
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
    bool m_outermost;
    bool m_done = false;
};
