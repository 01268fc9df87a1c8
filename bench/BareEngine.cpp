// SPDX-License-Identifier: GPL-3.0-or-later
#include "BareEngine.h"

#include "store/PgConnection.h"

#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// The server's type numbers of the whole-number columns, read as numbers like the store does.
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;

} // namespace

// Picks the backend by the location's form: a URI opens only a libpq connection, and anything else
// opens a SQLite file. Afterwards exactly one of m_pg and m_sqlite is set, and every other method
// tests m_pg to tell which.
BareEngine::BareEngine(const QString& location) {
    if (PgConnection::isUri(location)) {
        m_pg = PQconnectdb(location.toUtf8().constData());
        // libpq hands back a connection object even when connecting fails, so its message can be
        // reported before exiting.
        if (PQstatus(m_pg) != CONNECTION_OK)
            fail(QString::fromUtf8(PQerrorMessage(m_pg)));
        return;
    }
    // The create flag is not passed, so a missing file is an error instead of a new empty
    // database.
    if (sqlite3_open_v2(location.toUtf8().constData(), &m_sqlite, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
    // The program's own settings (store/FileConnection.cpp).
    for (const char* pragma :
         {"PRAGMA synchronous=FULL", "PRAGMA cache_size=-32000", "PRAGMA temp_store=MEMORY"})
        if (sqlite3_exec(m_sqlite, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
}

BareEngine::~BareEngine() {
    // Statements are finalized before the close because SQLite will not close a connection that
    // still has unfinalized statements. On a server engine the vector is empty and sqlite3_close
    // is given null, which it ignores.
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_sqlite);
    PQfinish(m_pg);
}

// Exits straight away with status 1, so the caller never sees a return and no destructor runs.
void BareEngine::fail(const QString& what) const {
    std::fprintf(stderr, "bare engine: %s\n", qPrintable(what));
    std::exit(1);
}

int BareEngine::prepare(const QString& sql) {
    if (m_pg) {
        // Server statements are named by their position (bare_0, bare_1, ...), so a name's index
        // equals the handle returned below.
        const QByteArray name = "bare_" + QByteArray::number(qsizetype(m_names.size()));
        // No parameter types are given, so the server infers them from the statement text produced
        // by serverSql.
        PGresult* result =
            PQprepare(m_pg, name.constData(), PgConnection::serverSql(sql).constData(), 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            fail(QString::fromUtf8(PQerrorMessage(m_pg)));
        m_names.push_back(name);
        return int(m_names.size()) - 1;
    }
    // On SQLite the handle is the index into m_statements, and the compiled statement is kept for
    // every later run().
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_sqlite, utf8.constData(), int(utf8.size()), &statement, nullptr) !=
        SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_sqlite)) + QStringLiteral(": ") + sql);
    m_statements.push_back(statement);
    return int(m_statements.size()) - 1;
}

BareEngine::Read BareEngine::run(int handle, const QVariantList& values) {
    Read read;
    if (m_pg) {
        // Each value is sent as text, except byte arrays, which go in binary format. A null
        // QVariant is passed as a null pointer, which libpq sends as SQL NULL.
        std::vector<QByteArray> texts;
        std::vector<const char*> pointers;
        std::vector<int> lengths, formats;
        // The reserve keeps texts from reallocating while pointers into its elements are being
        // collected.
        texts.reserve(size_t(values.size()));
        for (const QVariant& value : values) {
            const bool bytes = value.typeId() == QMetaType::QByteArray;
            texts.push_back(bytes ? value.toByteArray() : value.toString().toUtf8());
            pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
            lengths.push_back(int(texts.back().size()));
            formats.push_back(bytes ? 1 : 0);
        }
        // Result format 0 asks for text values, which the loop below parses or measures.
        PGresult* result =
            PQexecPrepared(m_pg, m_names[size_t(handle)].constData(), int(pointers.size()),
                           pointers.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            PQclear(result);
            fail(QString::fromUtf8(PQerrorMessage(m_pg)));
        }
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        // Whole-number columns add their value, so "42" adds 42. Any other non-null value adds its
        // length plus its first byte, so "abc" adds 3 + 97 = 100. Nulls add nothing.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, r, c))
                    continue;
                const Oid type = PQftype(result, c);
                if (type == kInt8 || type == kInt4 || type == kInt2)
                    read.sum += std::strtoll(PQgetvalue(result, r, c), nullptr, 10);
                else
                    read.sum += PQgetlength(result, r, c) + *PQgetvalue(result, r, c);
            }
        read.rows = rows;
        PQclear(result);
        return read;
    }
    sqlite3_stmt* statement = m_statements[size_t(handle)];
    // Reset and clear so that a statement run before starts again from its first row with no
    // bindings left over.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant& value = values[i];
        int rc = SQLITE_OK;
        if (value.isNull()) {
            // SQLite numbers its parameters from 1, hence i + 1.
            rc = sqlite3_bind_null(statement, i + 1);
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array is gone when
            // this block ends.
            rc = sqlite3_bind_blob64(statement, i + 1, bytes.constData(), quint64(bytes.size()),
                                     SQLITE_TRANSIENT);
        } else {
            // Any other type, such as a double or a date, is bound as its string form.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(statement, i + 1, text.constData(), quint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                read.sum += sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                // Floats are truncated toward zero before adding, so 2.9 adds 2.
                read.sum += qint64(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(statement, c);
                // Text adds its byte length plus its first byte, the same rule as the server
                // branch.
                read.sum += sqlite3_column_bytes(statement, c) + text[0];
                break;
            }
            case SQLITE_BLOB:
                // A blob adds its length plus 1 when SQLite returns a pointer, which it does not
                // do for an empty blob.
                read.sum += sqlite3_column_bytes(statement, c) +
                            (sqlite3_column_blob(statement, c) ? 1 : 0);
                break;
            default:
                break;
            }
        }
        ++read.rows;
    }
    // Any end other than SQLITE_DONE is a step error and ends the program.
    if (rc != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
    return read;
}
