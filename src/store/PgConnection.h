#pragma once

#include "store/Connection.h"

#include <functional>

struct pg_conn;

// A practice database on a PostgreSQL server, through libpq. The store's SQL is turned into the
// server's form on the way (? marks into $1, $2 ...; double-quoted names into the lower case the
// server keeps unquoted names in), so the same SQL runs on both engines.
class PgConnection : public Connection {
public:
    // Connects to the location (a postgresql:// URI). The password comes from the URI, the
    // user's password file or the environment, or else is asked once per run through the
    // password source. TLS is used whenever the server offers it unless the URI says otherwise.
    // Throws ServerUnreachable, LoginFailed or DatabaseMissing.
    explicit PgConnection(const QString& location);
    ~PgConnection() override;

    static bool isUri(const QString& location);
    // The location with any password taken out: what may be shown and remembered.
    static QString withoutPassword(const QString& location);
    static void setPasswordSource(std::function<QString(const QString&)> ask);
    // The store's SQL in the server's form.
    static QByteArray serverSql(const QString& sql, int* parameterCount = nullptr);

    std::unique_ptr<Cursor> prepare(const QString& sql) override;
    int changes() const override { return m_changes; }
    bool isEmpty() override;
    std::pair<qint64, int> versionMark() override;
    void setVersionMark(qint64 applicationId, int version) override;
    QSet<QString> columnsOf(const QString& table) override;
    schema::Dialect dialect() const override { return schema::Dialect::Postgres; }
    void createEngineObjects() override;
    qint64 nextId(const TableDef& table) override;
    qint64 counter(const TableDef& table) override;
    void setCounter(const TableDef& table, qint64 value) override;
    void checkReadable() override {}

    // For the cursors: the live connection (made again after it broke, between transactions),
    // the outcome of a command, and a failure turned into a StoreError.
    pg_conn* live();
    // Lets go of a prepared statement; never throws.
    void release(const QByteArray& statement) noexcept;
    void noteCommand(const char* status, const char* tuples);
    [[noreturn]] void failWith(const QString& detail, const char* sqlState);
    // A number unique on this connection, for the names of prepared statements.
    quint64 nextStatementNumber() { return ++m_statements; }
    // Grows whenever the connection is made again (prepared statements are then gone).
    quint64 generation() const { return m_generation; }

private:
    QString m_location;
    pg_conn* m_conn = nullptr;
    int m_changes = 0;
    quint64 m_statements = 0;
    quint64 m_generation = 0;
};
