// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/Connection.h"

struct sqlite3;

// A practice database in a file of its own, through the embedded SQLite engine.
class FileConnection : public Connection {
public:
    // Opens a file that exists; the engine never creates one (new files are made owner-only
    // first). Throws CannotCreate when the engine cannot open it.
    explicit FileConnection(const QString& path);
    ~FileConnection() override;

    // Sets up the connection as the store needs it: durable journal, the screens' Like and
    // case-insensitive comparison. On a network share, where the write-ahead journal cannot work,
    // a rollback journal with the file locked for this program alone.
    void configure(bool onNetworkShare);

    std::unique_ptr<Cursor> prepare(const QString& sql) override;
    int changes() const override;
    bool isEmpty() override;
    std::pair<qint64, int> versionMark() override;
    void setVersionMark(qint64 applicationId, int version) override;
    QSet<QString> columnsOf(const QString& table) override;
    schema::Dialect dialect() const override { return schema::Dialect::Sqlite; }
    qint64 nextId(const TableDef& table) override;
    qint64 counter(const TableDef& table) override;
    void setCounter(const TableDef& table, qint64 value) override;
    void checkReadable() override;

    // A complete copy in a new file, made by the engine's online backup. Throws CannotCreate.
    void backupTo(const QString& path);
    // Replaces this database's whole content with that of another one, in one write.
    void replaceContentWith(FileConnection& source);
    // Gives this database every ID counter of `other` that is higher than its own.
    void keepHigherCounters(FileConnection& other);
    // Writes the journal back into the file, so the file alone is the whole database.
    void checkpoint();

private:
    void registerFunctions();
    QString lastError() const;

    sqlite3* m_db = nullptr;
};
