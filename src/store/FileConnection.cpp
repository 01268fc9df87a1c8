// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/FileConnection.h"

#include "common/OwnerOnly.h"

#include <QFile>
#include <optional>
#include <sqlite3.h>

namespace {

// Marked noreturn so the cases of `check` need no break or return after it.
[[noreturn]] void fail(StoreErrorCode code, const QString& detail) {
    throw StoreError(code, detail);
}

// The engine's message for the last failure on this connection.
QString errorOf(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Wildcard match where '*' is any run of characters and '?' one character; both sides are
// already case-folded.
bool wildMatch(QStringView pattern, QStringView text) {
    // Greedy match that backtracks to the last star: starP is that star's position and starT the
    // text position it began to absorb from. On a mismatch the star takes one more character.
    // Example "a*c" against "abc": 'a' matches; '*' sets starP=1, starT=1; 'c' against 'b' fails,
    // so t becomes 2; 'c' matches, and p reaches 3, the pattern's end.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the text.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// A folded pattern and the quick test it allows ("*abc*" is a plain contains-search).
struct LikePattern {
    // The whole pattern, case-folded once and reused for every row.
    QString folded;
    QString inner; // the literal between the stars for "*literal*"
    // True only for "*literal*" whose literal holds no further wildcard, so a plain substring
    // search gives the same answer.
    bool contains = false;
    // The inner literal when it is all ASCII: searched for in ASCII text without decoding it.
    std::optional<QByteArray> asciiInner;
};

// Lowers only A–Z; every other byte is left as it is.
char asciiLower(unsigned char c) {
    return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// Whether the text holds the lower-case ASCII needle, ignoring case; nothing when the text is not
// all ASCII. Folding ASCII is lowering it, so this is what comparing the folded strings gives.
std::optional<bool> asciiContains(const unsigned char* text, int length, const QByteArray& needle) {
    // An empty needle counts as found at once. The loop still checks every byte, so text holding
    // any non-ASCII byte always gives nothing, even after a match. Example: needle "ros" in
    // "ROSSI" matches at i=0.
    bool found = needle.isEmpty();
    for (int i = 0; i < length; ++i) {
        if (text[i] & 0x80)
            return std::nullopt;
        // Positions where the needle would run past the end of the text are not compared.
        if (found || i + needle.size() > length)
            continue;
        int k = 0;
        while (k < needle.size() && asciiLower(text[i + k]) == needle[k])
            ++k;
        found = k == needle.size();
    }
    return found;
}

// Destructor the engine calls for a pattern it stops keeping.
void destroyPattern(void* p) {
    delete static_cast<LikePattern*>(p);
}

// NULL gives a null QString; the length comes from the engine rather than from a terminator.
QString argText(sqlite3_value* v) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return bytes ? QString::fromUtf8(bytes, sqlite3_value_bytes(v)) : QString();
}

// it_like(pattern, text): the Like of the screens, ignoring case for every Italian letter.
void itLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A NULL text never matches.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // The parsed pattern is kept by the engine as auxiliary data of argument 0, so it is built
    // only when none is cached yet.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        pattern = new LikePattern;
        pattern->folded = argText(argv[0]).toCaseFolded();
        const QString& f = pattern->folded;
        // At least two characters, so a lone "*" is not treated as "*literal*". Example: "*ros*"
        // gives inner "ros", contains true, asciiInner "ros".
        if (f.size() >= 2 && f.startsWith(u'*') && f.endsWith(u'*')) {
            pattern->inner = f.mid(1, f.size() - 2);
            pattern->contains = !pattern->inner.contains(u'*') && !pattern->inner.contains(u'?');
            bool ascii = true;
            for (QChar c : pattern->inner)
                ascii = ascii && c.unicode() < 0x80;
            if (pattern->contains && ascii)
                pattern->asciiInner = pattern->inner.toLatin1().toLower();
        }
        // The engine may destroy the pattern at once when it cannot keep it, so the pointer is
        // fetched back; none is treated as out of memory.
        sqlite3_set_auxdata(ctx, 0, pattern, destroyPattern);
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    // Only the "*literal*" form with an all-ASCII literal takes this byte path.
    if (pattern->asciiInner) {
        // Most names are ASCII: searched as bytes, the text is never decoded.
        const auto* bytes = sqlite3_value_text(argv[1]);
        if (const std::optional<bool> found =
                asciiContains(bytes, sqlite3_value_bytes(argv[1]), *pattern->asciiInner)) {
            sqlite3_result_int(ctx, *found ? 1 : 0);
            return;
        }
    }
    // Reached by non-ASCII text, or by patterns other than an ASCII "*literal*".
    const QString text = argText(argv[1]);
    // The contains form compares without case against the folded literal; any other pattern goes
    // through `wildMatch` with both sides folded.
    const bool match = pattern->contains ? text.contains(pattern->inner, Qt::CaseInsensitive)
                                         : wildMatch(pattern->folded, text.toCaseFolded());
    sqlite3_result_int(ctx, match ? 1 : 0);
}

// Collation ITNOCASE: decodes both UTF-8 operands and compares them without case, giving negative,
// zero or positive as the engine expects.
int itNoCase(void*, int lenA, const void* a, int lenB, const void* b) {
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lenB);
    return sa.compare(sb, Qt::CaseInsensitive);
}

// Wraps one prepared statement on the connection; it finalizes the statement when destroyed.
class SqliteCursor : public Cursor {
public:
    SqliteCursor(sqlite3* db, const QString& sql)
        : m_db(db) {
        const QByteArray utf8 = sql.toUtf8();
        check(sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr));
    }
    ~SqliteCursor() override { sqlite3_finalize(m_stmt); }

    void bind(const QVariantList& values) override {
        // Resetting and then clearing keeps values of an earlier bind from remaining on marks that
        // this bind leaves out. Marks are numbered from 1, hence i + 1.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        for (int i = 0; i < values.size(); ++i)
            check(bindOne(i + 1, values[i]));
    }

    bool step() override {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // After the end or an error the statement is reset so it can run again; `check` then turns
        // any error into a StoreError.
        sqlite3_reset(m_stmt);
        check(rc);
        return false;
    }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override {
        return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
    }
    bool isNull(int column) const override {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }
    qint64 int64(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    // Only a value stored as an integer counts; a stored 3.0 gives nothing.
    std::optional<qint64> wholeNumber(int column) const override {
        if (sqlite3_column_type(m_stmt, column) != SQLITE_INTEGER)
            return std::nullopt;
        return sqlite3_column_int64(m_stmt, column);
    }
    QByteArrayView utf8(int column) const override {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // For NULL the engine gives no pointer, which yields a view without data and length 0.
        return QByteArrayView(bytes, bytes ? sqlite3_column_bytes(m_stmt, column) : 0);
    }
    // The engine gives no text pointer for NULL (and one for empty text).
    QByteArrayView utf8OrNull(int column) const override { return utf8(column); }

    QVariant value(int column) const override {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            // Stored explicitly as qint64, so the variant's type is LongLong whatever the
            // platform's int sizes.
            return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, column);
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
            return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
        }
        default: {
            const QByteArrayView bytes = utf8(column);
            return QString::fromUtf8(bytes.data(), bytes.size());
        }
        }
    }

private:
    int bindOne(int at, const QVariant& v) {
        // Invalid and null variants are both bound as NULL.
        if (!v.isValid() || v.isNull())
            return sqlite3_bind_null(m_stmt, at);
        switch (v.typeId()) {
        case QMetaType::Bool:
            // Flags are stored as 0 or 1.
            return sqlite3_bind_int(m_stmt, at, v.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
            return sqlite3_bind_int64(m_stmt, at, v.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(m_stmt, at, v.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine take its own copy, since `bytes` ends when this
            // function returns.
            return sqlite3_bind_blob64(m_stmt, at, bytes.constData(), bytes.size(),
                                       SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            return sqlite3_bind_text64(m_stmt, at, utf8.constData(), utf8.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
        }
        }
    }

    // Success, a row and the end of the rows pass; every other code throws.
    void check(int rc) const {
        if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
            return;
        const QString detail = errorOf(m_db);
        // Extended result codes are on for the connection, so the low byte is taken to reach the
        // primary code.
        switch (rc & 0xff) {
        case SQLITE_NOTADB:
            fail(StoreErrorCode::NotADatabase, detail);
        case SQLITE_CORRUPT:
            fail(StoreErrorCode::Corrupt, detail);
        default:
            fail(StoreErrorCode::Sql, detail);
        }
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

FileConnection::FileConnection(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(file.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The engine returns a handle even on most failures, which must still be closed; no handle
        // means it could not allocate one.
        const QString detail = m_db ? errorOf(m_db) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        fail(StoreErrorCode::CannotCreate, detail);
    }
    // Enables extended result codes, which `check` masks back to primary ones.
    sqlite3_extended_result_codes(m_db, 1);
}

FileConnection::~FileConnection() {
    // The `_v2` close defers the actual close until every prepared statement is finalized.
    sqlite3_close_v2(m_db);
}

QString FileConnection::lastError() const {
    return errorOf(m_db);
}

void FileConnection::configure(bool onNetworkShare) {
    // Durability rests on the journal: a file system that refuses the mode asked for would
    // silently fall back to another one, so the mode in effect is checked. The write-ahead
    // journal needs memory shared between the programs using the file, which a network share
    // cannot give; there the rollback journal is used and the file is kept locked by this
    // program alone.
    const QString wanted = onNetworkShare ? QStringLiteral("delete") : QStringLiteral("wal");
    if (onNetworkShare)
        run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    const QString mode = scalar(QStringLiteral("PRAGMA journal_mode=") + wanted).toString();
    if (mode.compare(wanted, Qt::CaseInsensitive) != 0)
        fail(StoreErrorCode::SetupFailed,
             onNetworkShare
                 ? QStringLiteral("il giornale delle scritture non è disponibile (modo: %1)")
                       .arg(mode)
                 : QStringLiteral("il giornale delle scritture (WAL) non è disponibile (modo: %1)")
                       .arg(mode));
    run(QStringLiteral("PRAGMA synchronous=FULL"));
    // A negative size is in KiB: about 32 MB of page cache.
    run(QStringLiteral("PRAGMA cache_size=-32000"));
    run(QStringLiteral("PRAGMA temp_store=MEMORY"));
    // Waits up to 2000 ms for another program's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    registerFunctions();
}

void FileConnection::registerFunctions() {
    // Two arguments, deterministic, so the engine may reuse results for equal inputs.
    if (sqlite3_create_function_v2(m_db, "it_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   itLike, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(StoreErrorCode::SetupFailed, QStringLiteral("it_like: ") + lastError());
    if (sqlite3_create_collation_v2(m_db, "ITNOCASE", SQLITE_UTF8, nullptr, itNoCase, nullptr) !=
        SQLITE_OK)
        fail(StoreErrorCode::SetupFailed, QStringLiteral("ITNOCASE: ") + lastError());
}

std::unique_ptr<Cursor> FileConnection::prepare(const QString& sql) {
    return std::make_unique<SqliteCursor>(m_db, sql);
}

int FileConnection::changes() const {
    return sqlite3_changes(m_db);
}

// A file with no schema entries at all counts as empty.
bool FileConnection::isEmpty() {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema")).toInt() == 0;
}

std::pair<qint64, int> FileConnection::versionMark() {
    return {scalar(QStringLiteral("PRAGMA application_id")).toLongLong(),
            scalar(QStringLiteral("PRAGMA user_version")).toInt()};
}

void FileConnection::setVersionMark(qint64 applicationId, int version) {
    run(QStringLiteral("PRAGMA application_id=%1").arg(applicationId));
    run(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

QSet<QString> FileConnection::columnsOf(const QString& table) {
    // Column 1 of table_info is the column name; names are lower-cased so lookups ignore case.
    auto info = prepare(QStringLiteral("PRAGMA table_info(%1)").arg(schema::quoted(table)));
    info->bind({});
    QSet<QString> present;
    while (info->step())
        present.insert(QString::fromUtf8(info->utf8(1)).toLower());
    return present;
}

// The next ID is one above the higher of the stored counter and the highest ID present, so rows
// stored with larger IDs never collide. Example: counter 40 and MAX(ID) 42 give 43, which becomes
// the counter. An empty table with no counter gives 1. A maxId of 0 means no limit.
qint64 FileConnection::nextId(const TableDef& table) {
    const QString name = table.name;
    const qint64 seq =
        scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name})
            .toLongLong();
    const qint64 highest =
        scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(schema::quoted(name))).toLongLong();
    const qint64 next = std::max(seq, highest) + 1;
    if (table.maxId > 0 && next > table.maxId)
        fail(StoreErrorCode::CounterExhausted, name);
    // Updates the counter row, or adds one when the table has none yet.
    run(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {next, name});
    if (changes() == 0)
        run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {name, next});
    return next;
}

// 0 when the table has no counter row.
qint64 FileConnection::counter(const TableDef& table) {
    return scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table.name})
        .toLongLong();
}

void FileConnection::setCounter(const TableDef& table, qint64 value) {
    // Deleting first leaves exactly one counter row for the table.
    run(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table.name});
    run(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
        {table.name, value});
}

void FileConnection::checkReadable() {
    // Reading the table list parses the whole schema.
    scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"));
}

void FileConnection::checkpoint() {
    // Copies the write-ahead journal into the database and truncates the journal file to zero
    // bytes.
    run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void FileConnection::backupTo(const QString& path) {
    // The owner-only file is made first; the engine then opens that existing file.
    if (QString refused; !owneronly::createFile(path, &refused))
        fail(StoreErrorCode::CannotCreate, refused);
    const QByteArray file = QFile::encodeName(path);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(file.constData(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", m_db, "main")) {
            // A count of -1 copies every page in one step. The outcome is read from the copy's
            // handle afterwards.
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(copy);
    }
    // The message is read before the handle is closed.
    const QString reason = copy ? errorOf(copy) : QStringLiteral("out of memory");
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK) {
        // On failure the copy and any journal files beside it are removed, so no partial copy
        // stays.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        fail(StoreErrorCode::CannotCreate, reason);
    }
}

void FileConnection::keepHigherCounters(FileConnection& other) {
    auto counters = other.prepare(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
    counters->bind({});
    while (counters->step()) {
        // The row is in the order (seq, name), which both statements below expect.
        const QVariantList row{counters->int64(1), counters->value(0)};
        // Each counter becomes the higher of its own and the other file's value. Example: 50 here
        // and 60 there gives 60; 70 here stays 70. A missing counter is added with the other
        // file's value.
        run(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"), row);
        if (changes() == 0)
            run(QStringLiteral("INSERT INTO sqlite_sequence (seq, name) VALUES (?, ?)"), row);
    }
}

void FileConnection::replaceContentWith(FileConnection& source) {
    // This connection is the destination; `source` is only read.
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    if (!backup)
        fail(StoreErrorCode::Sql, lastError());
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    // The whole copy must finish in the one step and close without error. The message names the
    // step's code when the step failed, and otherwise the code from finishing.
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        fail(StoreErrorCode::Sql,
             QString::fromUtf8(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished)));
}
