// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PgConnection.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <vector>

namespace {

// Type numbers of the server's built-in types, as the results report them.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
};

[[noreturn]] void fail(StoreErrorCode code, const QString& detail) {
    throw StoreError(code, detail);
}

std::function<QString(const QString&)>& passwordSource() {
    static std::function<QString(const QString&)> ask;
    return ask;
}

// Passwords given during this run, by location; kept in memory only, never written.
QHash<QString, QString>& knownPasswords() {
    static QHash<QString, QString> passwords;
    return passwords;
}

void ignoreNotice(void*, const char*) {}

// Opens a connection; the URI's own settings win over the defaults given before it, the text
// encoding is always UTF-8.
PGconn* connectTo(const QString& location, const QString& password) {
    const QByteArray uri = location.toUtf8();
    const QByteArray secret = password.toUtf8();
    const char* keys[] = {"connect_timeout", "tcp_user_timeout", "sslmode",  "dbname",
                          "client_encoding", "application_name", "password", nullptr};
    const char* values[] = {"10",
                            "15000",
                            "prefer",
                            uri.constData(),
                            "UTF8",
                            "Corvella",
                            secret.isEmpty() ? nullptr : secret.constData(),
                            nullptr};
    return PQconnectdbParams(keys, values, 1);
}

QString messageOf(PGconn* conn) {
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// One setting as the address gives it; empty when it gives none.
QString addressOption(const QString& location, const char* key) {
    QString value;
    if (PQconninfoOption* options = PQconninfoParse(location.toUtf8().constData(), nullptr)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::strcmp(o->keyword, key) == 0 && o->val)
                value = QString::fromUtf8(o->val);
        PQconninfoFree(options);
    }
    return value;
}

// The file holding the root certificate the server's certificate is checked against: the
// connection's sslrootcert (from the address or PGSSLROOTCERT), else libpq's default in the home
// folder.
QString rootCertificateOf(PGconn* conn) {
    QString file;
    if (PQconninfoOption* options = PQconninfo(conn)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::strcmp(o->keyword, "sslrootcert") == 0 && o->val)
                file = QString::fromUtf8(o->val);
        PQconninfoFree(options);
    }
    return file.isEmpty() ? QDir::homePath() + QStringLiteral("/.postgresql/root.crt") : file;
}

class PgCursor : public Cursor {
public:
    PgCursor(PgConnection& connection, const QString& sql)
        : m_connection(connection)
        , m_sql(PgConnection::serverSql(sql, &m_parameterCount)) {}

    ~PgCursor() override {
        clearResult();
        PQclear(m_described);
        if (!m_name.isEmpty() && m_preparedIn == m_connection.generation())
            m_connection.release(m_name);
    }

    void bind(const QVariantList& values) override {
        clearResult();
        m_values.clear();
        m_nulls.clear();
        m_binary.clear();
        for (const QVariant& v : values) {
            const bool null = !v.isValid() || v.isNull();
            m_nulls.push_back(null);
            m_binary.push_back(!null && v.typeId() == QMetaType::QByteArray);
            if (null)
                m_values.emplace_back();
            else if (v.typeId() == QMetaType::Bool)
                m_values.push_back(v.toBool() ? "1" : "0");
            else if (v.typeId() == QMetaType::QByteArray)
                m_values.push_back(v.toByteArray());
            else
                m_values.push_back(v.toString().toUtf8());
        }
    }

    bool step() override {
        if (!m_result)
            execute();
        if (++m_row < PQntuples(m_result))
            return true;
        clearResult();
        return false;
    }

    int columnCount() const override { return PQnfields(shape()); }
    QString columnName(int column) const override {
        return QString::fromUtf8(PQfname(shape(), column));
    }
    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column); }

    qint64 int64(int column) const override {
        const char* text = PQgetvalue(m_result, m_row, column);
        if (PQftype(m_result, column) == kBool)
            return text[0] == 't' ? 1 : 0;
        return std::strtoll(text, nullptr, 10);
    }

    QByteArrayView utf8(int column) const override {
        if (PQgetisnull(m_result, m_row, column))
            return {};
        return QByteArrayView(PQgetvalue(m_result, m_row, column),
                              PQgetlength(m_result, m_row, column));
    }
    QByteArrayView utf8OrNull(int column) const override { return utf8(column); }

    // What `value` gives as a whole number, read straight from the result's text.
    std::optional<qint64> wholeNumber(int column) const override {
        if (PQgetisnull(m_result, m_row, column))
            return std::nullopt;
        switch (PQftype(m_result, column)) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return int64(column);
        case kNumeric: {
            const char* text = PQgetvalue(m_result, m_row, column);
            if (std::strchr(text, '.'))
                return std::nullopt;
            return std::strtoll(text, nullptr, 10);
        }
        default:
            return std::nullopt;
        }
    }

    QVariant value(int column) const override {
        if (PQgetisnull(m_result, m_row, column))
            return {};
        if (const std::optional<qint64> whole = wholeNumber(column))
            return QVariant::fromValue<qint64>(*whole);
        const char* text = PQgetvalue(m_result, m_row, column);
        switch (PQftype(m_result, column)) {
        case kNumeric: // a number with decimals; sums of whole numbers were read above
        case kFloat4:
        case kFloat8:
            return std::strtod(text, nullptr);
        case kBytea: {
            size_t length = 0;
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
            if (!bytes)
                fail(StoreErrorCode::Sql, QStringLiteral("out of memory"));
            QByteArray copy(reinterpret_cast<const char*>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return copy;
        }
        default:
            return QString::fromUtf8(text, PQgetlength(m_result, m_row, column));
        }
    }

private:
    // The columns of the result, or of the prepared statement before it has run.
    const PGresult* shape() const {
        if (m_result)
            return m_result;
        if (!m_described) {
            auto* self = const_cast<PgCursor*>(this);
            self->m_described = m_connection.exchange(m_sql, [self](PGconn* conn) {
                if (PGresult* failed = self->prepareOn(conn))
                    return failed;
                return PQdescribePrepared(conn, self->m_name.constData());
            });
        }
        return m_described;
    }

    // Prepares the statement on this connection unless it is already; the failure, if any.
    PGresult* prepareOn(PGconn* conn) {
        if (!m_name.isEmpty() && m_preparedIn == m_connection.generation())
            return nullptr;
        const QByteArray name =
            "corvella_" + QByteArray::number(m_connection.nextStatementNumber());
        PGresult* result = PQprepare(conn, name.constData(), m_sql.constData(), 0, nullptr);
        if (!result || PQresultStatus(result) != PGRES_COMMAND_OK)
            return result ? result : PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR);
        PQclear(result);
        m_name = name;
        m_preparedIn = m_connection.generation();
        return nullptr;
    }

    void execute() {
        // Values past those bound are NULL, as on the file engine.
        while (int(m_values.size()) < m_parameterCount) {
            m_values.emplace_back();
            m_nulls.push_back(true);
            m_binary.push_back(false);
        }
        const size_t n = m_values.size();
        std::vector<const char*> values(n);
        std::vector<int> lengths(n), formats(n);
        std::vector<Oid> types(n);
        for (size_t i = 0; i < n; ++i) {
            values[i] = m_nulls[i] ? nullptr : m_values[i].constData();
            lengths[i] = int(m_values[i].size());
            formats[i] = m_binary[i] ? 1 : 0;
            types[i] = m_binary[i] ? Oid(kBytea) : Oid(0);
        }
        m_result = m_connection.exchange(m_sql, [&](PGconn* conn) {
            if (m_name.isEmpty())
                return PQexecParams(conn, m_sql.constData(), int(n), types.data(), values.data(),
                                    lengths.data(), formats.data(), 0);
            // A statement described once is run often (a screen's row query): it stays prepared,
            // also on a connection made again.
            if (PGresult* failed = prepareOn(conn))
                return failed;
            return PQexecPrepared(conn, m_name.constData(), int(n), values.data(), lengths.data(),
                                  formats.data(), 0);
        });
        m_row = -1;
    }

    void clearResult() {
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
    }

    PgConnection& m_connection;
    int m_parameterCount = 0;
    QByteArray m_sql;
    QByteArray m_name;
    quint64 m_preparedIn = 0;
    PGresult* m_described = nullptr;
    PGresult* m_result = nullptr;
    int m_row = -1;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_nulls;
    std::vector<bool> m_binary;
};

// The sequence that hands out a table's IDs (its ID column's own), as a name literal.
QString counterOf(const TableDef& table) {
    return QStringLiteral("'\"%1_id_seq\"'").arg(table.name.toLower());
}

} // namespace

PgConnection::PgConnection(const QString& location)
    : m_location(withoutPassword(location)) {
    QString password = knownPasswords().value(m_location);
    // A password written in the address itself is kept (in memory) for the rest of the run, so
    // the address may be remembered without it.
    const QString given = addressOption(location, "password");
    for (;;) {
        m_conn = connectTo(location, password);
        if (PQstatus(m_conn) == CONNECTION_OK)
            break;
        const ConnectFailure failure{
            messageOf(m_conn), addressOption(location, "sslmode"), rootCertificateOf(m_conn),
            PQconnectionNeedsPassword(m_conn) != 0, PQconnectionUsedPassword(m_conn) != 0};
        PQfinish(m_conn);
        m_conn = nullptr;
        if (failure.needsPassword && password.isEmpty() && passwordSource()) {
            password = passwordSource()(m_location);
            if (password.isEmpty())
                fail(StoreErrorCode::LoginFailed, m_location);
            continue;
        }
        const StoreErrorCode code = classify(failure);
        if (code == StoreErrorCode::LoginFailed)
            knownPasswords().remove(m_location);
        const QString detail = m_location + u'\n' + failure.message;
        fail(code, code == StoreErrorCode::CertificateNotVerified
                       ? failure.rootCertificate + u'\n' + detail
                       : detail);
    }
    if (!given.isEmpty())
        password = given;
    if (!password.isEmpty())
        knownPasswords().insert(m_location, password);
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
}

PgConnection::~PgConnection() {
    PQfinish(m_conn);
}

bool PgConnection::isUri(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString PgConnection::withoutPassword(const QString& location) {
    if (!isUri(location))
        return location;
    const qsizetype hostStart = location.indexOf(QLatin1String("://")) + 3;
    qsizetype hostEnd = location.size();
    for (QChar end : {u'/', u'?'})
        if (const qsizetype at = location.indexOf(end, hostStart); at >= 0 && at < hostEnd)
            hostEnd = at;
    QString authority = location.mid(hostStart, hostEnd - hostStart);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        const qsizetype colon = authority.left(at).indexOf(u':');
        if (colon >= 0)
            authority.remove(colon, at - colon);
    }
    QString rest = location.mid(hostEnd);
    if (const qsizetype query = rest.indexOf(u'?'); query >= 0) {
        QStringList kept;
        for (const QString& item : rest.mid(query + 1).split(u'&', Qt::SkipEmptyParts))
            if (!item.startsWith(QLatin1String("password="), Qt::CaseInsensitive))
                kept << item;
        rest = rest.left(query) + (kept.isEmpty() ? QString() : u'?' + kept.join(u'&'));
    }
    return location.left(hostStart) + authority + rest;
}

void PgConnection::setPasswordSource(std::function<QString(const QString&)> ask) {
    passwordSource() = std::move(ask);
}

StoreErrorCode PgConnection::classify(const ConnectFailure& failure) {
    static const QStringList sslModes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    if (!failure.sslMode.isEmpty() && !sslModes.contains(failure.sslMode))
        return StoreErrorCode::UnknownSslMode;
    // libpq speaks English or, on an Italian desktop, its Italian translation. OpenSSL's texts
    // ("certificate verify failed") are never translated, and a file's name reads the same in
    // every language.
    const QString& text = failure.message;
    const auto says = [&text](const char* english, const char* italian) {
        return text.contains(QLatin1String(english)) || text.contains(QString::fromUtf8(italian));
    };
    if (says("server does not support SSL, but SSL was required",
             "il server non supporta SSL, ma SSL è stato richiesto"))
        return StoreErrorCode::TlsUnavailable;
    if (says("does not match host name", "non combacia col nome host"))
        return StoreErrorCode::CertificateWrongName;
    if (text.contains(QLatin1String("certificate verify failed")) ||
        (!failure.rootCertificate.isEmpty() &&
         text.contains(u'"' + failure.rootCertificate + u'"')))
        return StoreErrorCode::CertificateNotVerified;
    // The server's own texts, in its language.
    static const QRegularExpression missing(
        QStringLiteral("\\b(database|role|ruolo) \"[^\"]*\" (does not exist|non esiste)"));
    if (const QRegularExpressionMatch m = missing.match(text);
        m.hasMatch() && !failure.needsPassword)
        return m.captured(1) == u"database" ? StoreErrorCode::DatabaseMissing
                                            : StoreErrorCode::LoginFailed;
    if (failure.needsPassword || failure.usedPassword)
        return StoreErrorCode::LoginFailed;
    return StoreErrorCode::ServerUnreachable;
}

QByteArray PgConnection::serverSql(const QString& sql, int* parameterCount) {
    QString out;
    out.reserve(sql.size() + 16);
    int marks = 0;
    enum { Plain, InText, InName } state = Plain;
    for (const QChar c : sql) {
        switch (state) {
        case Plain:
            if (c == u'?') {
                out += u'$' + QString::number(++marks);
                continue;
            }
            if (c == u'\'')
                state = InText;
            else if (c == u'"')
                state = InName;
            out += c;
            break;
        case InText:
            out += c;
            if (c == u'\'')
                state = Plain;
            break;
        case InName:
            // The store's names ignore case, as unquoted names do on the server.
            out += c.toLower();
            if (c == u'"')
                state = Plain;
            break;
        }
    }
    if (parameterCount)
        *parameterCount = marks;
    return out.toUtf8();
}

PGresult* PgConnection::exchange(const QByteArray& sql,
                                 const std::function<PGresult*(PGconn*)>& send) {
    // A statement of a transaction, or the one opening it, belongs to a change being stored.
    const bool changing = m_transaction.open || sql == "BEGIN";
    for (bool repeated = false;; repeated = true) {
        PGresult* result = send(live(sql, changing));
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            noteCommand(sql, result);
            return result;
        }
        const QString detail =
            QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn))
                .trimmed();
        const QByteArray state =
            result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
        PQclear(result);
        // The server dropped the connection since the last statement (a restart, an
        // administrator, an idle timeout): made again, the statement is sent once more.
        if (!repeated && PQstatus(m_conn) != CONNECTION_OK && mayRepeat(sql))
            continue;
        failWith(detail, state, changing);
    }
}

pg_conn* PgConnection::live(const QByteArray& sql, bool changing) {
    if (PQstatus(m_conn) == CONNECTION_OK)
        return m_conn;
    if (m_transaction.open && m_transaction.wrote) {
        // What the transaction wrote went with the connection: it can only end, by its ROLLBACK.
        if (sql != "ROLLBACK")
            fail(StoreErrorCode::ServerLostWrite, m_location);
        m_transaction = {};
    }
    PQreset(m_conn);
    ++m_generation;
    if (PQstatus(m_conn) != CONNECTION_OK)
        fail(changing ? StoreErrorCode::ServerLostWrite : StoreErrorCode::ServerUnreachable,
             m_location + u'\n' + messageOf(m_conn));
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    // A transaction that has only read goes on where it stood.
    for (const QByteArray& step : std::as_const(m_transaction.opening)) {
        PGresult* result = PQexec(m_conn, step.constData());
        const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!done)
            fail(StoreErrorCode::ServerLostWrite, m_location + u'\n' + messageOf(m_conn));
    }
    return m_conn;
}

bool PgConnection::mayRepeat(const QByteArray& sql) const {
    // The server drops a transaction it could not finish: one that had not written has lost
    // nothing, and is run on from where it stood.
    if (m_transaction.open)
        return !m_transaction.wrote;
    // Outside a transaction the store only reads (every change runs in one). A statement that
    // changes data on its own is not sent twice: the server may have run it before the
    // connection dropped.
    const QByteArray word = sql.trimmed().left(6).toUpper();
    return word == "SELECT" || word == "BEGIN";
}

void PgConnection::release(const QByteArray& statement) noexcept {
    // A broken connection has lost its statements already; a failure here changes nothing.
    if (PQstatus(m_conn) == CONNECTION_OK)
        PQclear(PQexec(m_conn, ("DEALLOCATE " + statement).constData()));
}

void PgConnection::noteCommand(const QByteArray& sql, PGresult* result) {
    const char* status = PQcmdStatus(result);
    const auto is = [status](const char* command) {
        return std::strncmp(status, command, std::strlen(command)) == 0;
    };
    for (const char* command : {"INSERT", "UPDATE", "DELETE"})
        if (is(command))
            m_changes = std::atoi(PQcmdTuples(result));
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
        m_transaction = {};
        return;
    }
    m_transaction.open = true;
    if (is("BEGIN") || is("SAVEPOINT")) {
        if (!m_transaction.wrote)
            m_transaction.opening << sql;
    } else if (*status && !is("SELECT") && !is("RELEASE") && !is("ROLLBACK") && !is("SHOW")) {
        m_transaction.wrote = true;
    }
}

void PgConnection::failWith(const QString& detail, const QByteArray& state, bool changing) {
    if (PQstatus(m_conn) != CONNECTION_OK || state.startsWith("08") || state.startsWith("57P"))
        fail(changing ? StoreErrorCode::ServerLostWrite : StoreErrorCode::ServerUnreachable,
             detail);
    if (state.startsWith("28"))
        fail(StoreErrorCode::LoginFailed, detail);
    if (state == "XX001" || state == "XX002")
        fail(StoreErrorCode::Corrupt, detail);
    fail(StoreErrorCode::Sql, detail);
}

std::unique_ptr<Cursor> PgConnection::prepare(const QString& sql) {
    return std::make_unique<PgCursor>(*this, sql);
}

bool PgConnection::isEmpty() {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_class c "
                                 "JOIN pg_catalog.pg_namespace n ON n.oid = "
                                 "c.relnamespace WHERE n.nspname = current_schema() "
                                 "AND c.relkind IN ('r', 'v', 'S', 'm', 'p', 'f')"))
               .toLongLong() == 0;
}

std::pair<qint64, int> PgConnection::versionMark() {
    if (!scalar(QStringLiteral("SELECT to_regclass('corvella_schema') IS NOT NULL")).toLongLong())
        return {0, 0};
    auto mark = prepare(QStringLiteral("SELECT application_id, version FROM corvella_schema"));
    mark->bind({});
    if (!mark->step())
        return {0, 0};
    return {mark->int64(0), int(mark->int64(1))};
}

void PgConnection::setVersionMark(qint64 applicationId, int version) {
    run(QStringLiteral("DELETE FROM corvella_schema"));
    run(QStringLiteral("INSERT INTO corvella_schema (application_id, version) VALUES (?, ?)"),
        {applicationId, version});
}

QSet<QString> PgConnection::columnsOf(const QString& table) {
    auto info = prepare(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() AND table_name = ?"));
    info->bind({table.toLower()});
    QSet<QString> present;
    while (info->step())
        present.insert(QString::fromUtf8(info->utf8(0)).toLower());
    return present;
}

void PgConnection::createEngineObjects() {
    // Case is ignored for every letter, accents are not: "è" equals "È", not "e".
    run(QStringLiteral("CREATE COLLATION IF NOT EXISTS itnocase (provider = icu, "
                       "locale = 'und-u-ks-level2', deterministic = false)"));
    // The screens' Like: '*' any run of characters, '?' (written as CHR(63), since question
    // marks stand for values here) one character, the server's own wildcards taken literally.
    run(QStringLiteral("CREATE OR REPLACE FUNCTION it_like(pattern TEXT, value TEXT) "
                       "RETURNS BOOLEAN LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
                       "SELECT COALESCE(LOWER(value COLLATE \"und-x-icu\") LIKE "
                       "REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(LOWER(pattern COLLATE "
                       "\"und-x-icu\"), '\\', '\\\\'), '%', '\\%'), '_', '\\_'), '*', '%'), "
                       "CHR(63), '_'), FALSE) $$"));
    run(QStringLiteral("CREATE TABLE corvella_schema (application_id BIGINT NOT NULL, "
                       "version INTEGER NOT NULL)"));
}

qint64 PgConnection::counter(const TableDef& table) {
    auto state =
        prepare(QStringLiteral("SELECT last_value, is_called FROM %1")
                    .arg(schema::quoted(table.name.toLower() + QStringLiteral("_id_seq"))));
    state->bind({});
    return state->step() && state->int64(1) ? state->int64(0) : 0;
}

void PgConnection::setCounter(const TableDef& table, qint64 value) {
    // A counter that has given nothing starts again at 1.
    run(QStringLiteral("SELECT setval(%1, ?, ?)").arg(counterOf(table)),
        {std::max<qint64>(value, 1), value > 0});
}

qint64 PgConnection::nextId(const TableDef& table) {
    const QString counter = counterOf(table);
    qint64 next = scalar(QStringLiteral("SELECT nextval(%1)").arg(counter)).toLongLong();
    // Rows stored with numbers of their own (a copied practice) move the counter past them;
    // the number itself always comes from the counter, so two workstations never share one.
    const qint64 highest =
        scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(schema::quoted(table.name)))
            .toLongLong();
    if (next <= highest) {
        run(QStringLiteral("SELECT setval(%1, GREATEST(?, (SELECT last_value FROM %2)))")
                .arg(counter, schema::quoted(table.name.toLower() + QStringLiteral("_id_seq"))),
            {highest});
        next = scalar(QStringLiteral("SELECT nextval(%1)").arg(counter)).toLongLong();
    }
    if (table.maxId > 0 && next > table.maxId)
        fail(StoreErrorCode::CounterExhausted, table.name);
    return next;
}
