// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/Connection.h"

#include <QList>
#include <functional>

struct pg_conn;
struct pg_result;

// A practice database on a PostgreSQL server, through libpq. The store's SQL is turned into the
// server's form on the way (? marks into $1, $2 ...; double-quoted names into the lower case the
// server keeps unquoted names in), so the same SQL runs on both engines.
class PgConnection : public Connection {
public:
    // Connects to the location (a postgresql:// URI). The password comes from the URI, the
    // user's password file or the environment, or else is asked once per run through the
    // password source. TLS is used whenever the server offers it unless the URI says otherwise.
    // Throws ServerUnreachable, LoginFailed, DatabaseMissing, or one of the TLS failures
    // (CertificateNotVerified, CertificateWrongName, TlsUnavailable, UnknownSslMode).
    explicit PgConnection(const QString& location);
    ~PgConnection() override;

    static bool isUri(const QString& location);
    // The location with any password taken out: what may be shown and remembered.
    static QString withoutPassword(const QString& location);
    static void setPasswordSource(std::function<QString(const QString&)> ask);
    // The store's SQL in the server's form.
    static QByteArray serverSql(const QString& sql, int* parameterCount = nullptr);

    // What is known of a connection attempt that failed.
    struct ConnectFailure {
        QString message;         // libpq's text, in the language libpq speaks
        QString sslMode;         // as the address gives it; empty when it gives none
        QString rootCertificate; // the file the server's certificate is checked against
        bool needsPassword = false;
        bool usedPassword = false;
    };
    // The cause of the failure, for the message the user reads.
    static StoreErrorCode classify(const ConnectFailure& failure);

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

    // For the cursors: one exchange with the server, `send` on the live connection, giving a
    // successful result or throwing. A connection the server dropped is made again first; a
    // statement that failed because it dropped is sent once more when nothing it belongs to was
    // written yet (outside a transaction, or in one that has only read so far).
    pg_result* exchange(const QByteArray& sql, const std::function<pg_result*(pg_conn*)>& send);
    // Lets go of a prepared statement; never throws.
    void release(const QByteArray& statement) noexcept;
    // A number unique on this connection, for the names of prepared statements.
    quint64 nextStatementNumber() { return ++m_statements; }
    // Grows whenever the connection is made again (prepared statements are then gone).
    quint64 generation() const { return m_generation; }

private:
    // The live connection, made again when the server dropped it. A transaction that had only
    // read is opened again where it stood; one that had written is lost, and only its ROLLBACK
    // goes on.
    pg_conn* live(const QByteArray& sql, bool changing);
    bool mayRepeat(const QByteArray& sql) const;
    void noteCommand(const QByteArray& sql, pg_result* result);
    [[noreturn]] void failWith(const QString& detail, const QByteArray& sqlState, bool changing);

    QString m_location;
    pg_conn* m_conn = nullptr;
    int m_changes = 0;
    // The transaction open on the server, as far as this connection has seen it.
    struct TransactionSeen {
        bool open = false;
        bool wrote = false;        // a statement of it may have changed data
        QList<QByteArray> opening; // BEGIN and SAVEPOINTs, to open it again while it only read
    } m_transaction;
    quint64 m_statements = 0;
    quint64 m_generation = 0;
};
