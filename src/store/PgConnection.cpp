#include "store/PgConnection.h"

#include <QHash>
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

    QVariant value(int column) const override {
        if (PQgetisnull(m_result, m_row, column))
            return {};
        const char* text = PQgetvalue(m_result, m_row, column);
        switch (PQftype(m_result, column)) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return QVariant::fromValue<qint64>(int64(column));
        case kNumeric:
            // Sums of whole numbers come back as numeric.
            if (!std::strchr(text, '.'))
                return QVariant::fromValue<qint64>(std::strtoll(text, nullptr, 10));
            return std::strtod(text, nullptr);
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
            self->ensurePrepared();
            self->m_described = self->check(PQdescribePrepared(m_connection.live(), m_name));
        }
        return m_described;
    }

    void ensurePrepared() {
        if (!m_name.isEmpty() && m_preparedIn == m_connection.generation())
            return;
        PGconn* conn = m_connection.live();
        m_name = "corvella_" + QByteArray::number(m_connection.nextStatementNumber());
        PQclear(check(PQprepare(conn, m_name, m_sql.constData(), 0, nullptr)));
        m_preparedIn = m_connection.generation();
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
        PGconn* conn = m_connection.live();
        // A statement described once is run often (a screen's row query): it stays prepared.
        PGresult* result = !m_name.isEmpty() && m_preparedIn == m_connection.generation()
                               ? PQexecPrepared(conn, m_name, int(n), values.data(), lengths.data(),
                                                formats.data(), 0)
                               : PQexecParams(conn, m_sql.constData(), int(n), types.data(),
                                              values.data(), lengths.data(), formats.data(), 0);
        m_result = check(result);
        m_connection.noteCommand(PQcmdStatus(m_result), PQcmdTuples(m_result));
        m_row = -1;
    }

    PGresult* check(PGresult* result) {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
            return result;
        const QString detail = QString::fromUtf8(result ? PQresultErrorMessage(result)
                                                        : PQerrorMessage(m_connection.live()))
                                   .trimmed();
        const QByteArray state =
            result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
        PQclear(result);
        m_connection.failWith(detail, state.constData());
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
    QString given;
    if (PQconninfoOption* options = PQconninfoParse(location.toUtf8().constData(), nullptr)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::strcmp(o->keyword, "password") == 0 && o->val)
                given = QString::fromUtf8(o->val);
        PQconninfoFree(options);
    }
    for (;;) {
        m_conn = connectTo(location, password);
        if (PQstatus(m_conn) == CONNECTION_OK)
            break;
        const QString detail = messageOf(m_conn);
        const bool needsPassword = PQconnectionNeedsPassword(m_conn);
        const bool usedPassword = PQconnectionUsedPassword(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        if (needsPassword && password.isEmpty() && passwordSource()) {
            password = passwordSource()(m_location);
            if (password.isEmpty())
                fail(StoreErrorCode::LoginFailed, m_location);
            continue;
        }
        if (detail.contains(QLatin1String("does not exist")) && !needsPassword)
            fail(StoreErrorCode::DatabaseMissing, m_location + u'\n' + detail);
        if (needsPassword || usedPassword) {
            knownPasswords().remove(m_location);
            fail(StoreErrorCode::LoginFailed, m_location + u'\n' + detail);
        }
        fail(StoreErrorCode::ServerUnreachable, m_location + u'\n' + detail);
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

pg_conn* PgConnection::live() {
    if (PQstatus(m_conn) != CONNECTION_OK) {
        PQreset(m_conn);
        ++m_generation;
        if (PQstatus(m_conn) != CONNECTION_OK)
            fail(StoreErrorCode::ServerUnreachable, m_location + u'\n' + messageOf(m_conn));
        PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    }
    return m_conn;
}

void PgConnection::release(const QByteArray& statement) noexcept {
    // A broken connection has lost its statements already; a failure here changes nothing.
    if (PQstatus(m_conn) == CONNECTION_OK)
        PQclear(PQexec(m_conn, ("DEALLOCATE " + statement).constData()));
}

void PgConnection::noteCommand(const char* status, const char* tuples) {
    for (const char* command : {"INSERT", "UPDATE", "DELETE"})
        if (std::strncmp(status, command, std::strlen(command)) == 0)
            m_changes = std::atoi(tuples);
}

void PgConnection::failWith(const QString& detail, const char* sqlState) {
    const QByteArray state(sqlState ? sqlState : "");
    if (PQstatus(m_conn) != CONNECTION_OK || state.startsWith("08") || state.startsWith("57P"))
        fail(StoreErrorCode::ServerUnreachable, detail);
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
