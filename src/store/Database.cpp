#include "store/Database.h"

#include "common/ItalianFormats.h"
#include "common/OwnerOnly.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <functional>
#include <sqlite3.h>

namespace {

[[noreturn]] void fail(StoreErrorCode code, const QString& detail) {
    throw StoreError(code, detail);
}

QString lastError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Wildcard match where '*' is any run of characters and '?' one character; both sides are
// already case-folded.
bool wildMatch(QStringView pattern, QStringView text) {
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
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// A folded pattern and the quick test it allows ("*abc*" is a plain contains-search).
struct LikePattern {
    QString folded;
    QString inner; // the literal between the stars for "*literal*"
    bool contains = false;
};

void destroyPattern(void* p) {
    delete static_cast<LikePattern*>(p);
}

QString argText(sqlite3_value* v) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return bytes ? QString::fromUtf8(bytes, sqlite3_value_bytes(v)) : QString();
}

// it_like(pattern, text): the Like of the screens, ignoring case for every Italian letter.
void itLike(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        pattern = new LikePattern;
        pattern->folded = argText(argv[0]).toCaseFolded();
        const QString& f = pattern->folded;
        if (f.size() >= 2 && f.startsWith(u'*') && f.endsWith(u'*')) {
            pattern->inner = f.mid(1, f.size() - 2);
            pattern->contains = !pattern->inner.contains(u'*') && !pattern->inner.contains(u'?');
        }
        sqlite3_set_auxdata(ctx, 0, pattern, destroyPattern);
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    const QString text = argText(argv[1]);
    const bool match = pattern->contains ? text.contains(pattern->inner, Qt::CaseInsensitive)
                                         : wildMatch(pattern->folded, text.toCaseFolded());
    sqlite3_result_int(ctx, match ? 1 : 0);
}

int itNoCase(void*, int lenA, const void* a, int lenB, const void* b) {
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lenB);
    return sa.compare(sb, Qt::CaseInsensitive);
}

QHash<QString, std::weak_ptr<Database>>& registry() {
    static QHash<QString, std::weak_ptr<Database>> openDatabases;
    return openDatabases;
}

QString registryKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

std::function<void(Database&)>& beforeMigration() {
    static std::function<void(Database&)> step;
    return step;
}

// A database file with the files the engine keeps beside it.
void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// A scratch database file, removed with its companions when it goes out of scope.
struct ScratchFile {
    QString path;
    ~ScratchFile() { removeDatabaseFiles(path); }
};

// The example cards, the settings row and the weekday time template of a new practice.
void insertFirstRunData(Database& db, const QDate& today) {
    const QString insertCard = QStringLiteral(
        "INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\", Indirizzo, PHone, "
        "CELLULARE, \"Data tracciato\", MedicoOperatore, motiv, spee, ContenzBite) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'In corso', '(Scheda Corrente)', ?)");
    const QString traced = today.toString(Qt::ISODate);
    db.exec(insertCard,
            {1, "ESEMPIO", "Paziente", "1970-05-14", "Via delle Prove 1, Paese", "000 0000001",
             "300 0000001", traced, fmt::dayNumberText(today), "Scheda di esempio"});
    db.exec(insertCard,
            {2, "PROVA", "Scheda", "1985-11-02", "Piazza Fittizia 2, Paese", "000 0000002",
             "300 0000002", traced, fmt::dayNumberText(today), "Scheda di esempio"});
    db.exec(QStringLiteral("INSERT INTO Setup (ID, numeroprogr, bollo) VALUES (1, '1', '2')"));

    // Mornings 09:00-13:45 in the left half, afternoons 14:30-19:15 in the right, every quarter
    // of an hour; Saturday has the morning only, Sunday nothing.
    const QStringList days = {"lunedì",  "martedì", "mercoledì", "giovedì",
                              "venerdì", "sabato",  "domenica"};
    QStringList cols{QStringLiteral("giorno")};
    QStringList marks{QStringLiteral("?")};
    for (int slot = 1; slot <= 40; ++slot) {
        cols << schema::quoted(QString::number(slot));
        marks << QStringLiteral("?");
    }
    const QString insertDay = QStringLiteral("INSERT INTO Agenda (%1) VALUES (%2)")
                                  .arg(cols.join(u','), marks.join(u','));
    for (int d = 0; d < days.size(); ++d) {
        QVariantList values{days[d]};
        for (int slot = 0; slot < 40; ++slot) {
            const bool afternoon = slot >= 20;
            const int minutes = (afternoon ? 14 * 60 + 30 : 9 * 60) + (slot % 20) * 15;
            const bool open = d < 5 || (d == 5 && !afternoon);
            values << (open ? QStringLiteral("%1:%2")
                                  .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                  .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                            : QString());
        }
        db.exec(insertDay, values);
    }
}

// Adds the catalogue's columns a table lacks. The first step builds the whole current schema, so
// on a new file there is nothing left to add.
void addMissingColumns(Database& db, const QString& tableName, const QStringList& columns) {
    const TableDef* table = schema::table(tableName);
    Statement info(db.handle(),
                   QStringLiteral("PRAGMA table_info(%1)").arg(schema::quoted(table->name)));
    info.bind({});
    QSet<QString> present;
    while (info.step())
        present.insert(info.text(1).toLower());
    for (const QString& column : columns)
        if (!present.contains(column.toLower()))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                        .arg(schema::quoted(table->name),
                             schema::columnSql(table->columns[table->columnIndex(column)])));
}

// Each step brings the schema from version i to i + 1.
const QList<std::function<void(Database&)>>& migrations() {
    static const QList<std::function<void(Database&)>> steps{
        [](Database& db) {
            for (const QString& sql : schema::createStatements())
                db.exec(sql);
        },
        // "Incompetenti" gets a column of its own; every archive tab keeps its picture.
        [](Database& db) {
            addMissingColumns(db, QStringLiteral("Pazienti"),
                              {QStringLiteral("incompet"), QStringLiteral("Foto4"),
                               QStringLiteral("Foto5"), QStringLiteral("Foto6")});
        },
    };
    return steps;
}

} // namespace

// ---------------------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, const QString& sql)
    : m_db(db) {
    const QByteArray utf8 = sql.toUtf8();
    check(sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

void Statement::check(int rc) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    const QString detail = lastError(m_db);
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        fail(StoreErrorCode::NotADatabase, detail);
    case SQLITE_CORRUPT:
        fail(StoreErrorCode::Corrupt, detail);
    default:
        fail(StoreErrorCode::Sql, detail);
    }
}

Statement& Statement::bind(const QVariantList& values) {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(m_stmt, at, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(m_stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt, at, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, at, bytes.constData(), bytes.size(),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, at, utf8.constData(), utf8.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        check(rc);
    }
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    sqlite3_reset(m_stmt);
    check(rc);
    return false;
}

void Statement::run() {
    while (step()) {
    }
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

QString Statement::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column)) : QString();
}

QByteArrayView Statement::utf8(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(bytes, bytes ? sqlite3_column_bytes(m_stmt, column) : 0);
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }
    default:
        return text(column);
    }
}

// ---------------------------------------------------------------------------------------------

Database::Database(QString path)
    : m_path(std::move(path)) {
    const QByteArray file = QFile::encodeName(m_path);
    const int rc = sqlite3_open_v2(file.constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = m_db ? lastError(m_db) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        fail(StoreErrorCode::CannotCreate, detail);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

Database::~Database() {
    // A connection of its own (a copy being read) leaves the shared one of its path registered.
    auto& open = registry();
    if (auto it = open.find(registryKey(m_path)); it != open.end() && it->expired())
        open.erase(it);
    sqlite3_close_v2(m_db);
}

int Database::checkedVersion() {
    const qint64 appId = scalar(QStringLiteral("PRAGMA application_id")).toLongLong();
    const int version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
    // Every file of ours gets its mark and a version of 1 or more in one transaction: a marked
    // file with a version below 1 was not written by this program, and no migration fits it.
    if (appId != schema::kApplicationId || version < 1)
        fail(StoreErrorCode::NotADatabase, m_path);
    if (version > schema::kVersion)
        fail(StoreErrorCode::NewerDatabase, m_path);
    return version;
}

void Database::configure() {
    // Durability rests on the write-ahead journal: a file system that refuses it (some network
    // shares) would silently fall back to another mode, so the mode in effect is checked.
    const QString mode = scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString();
    if (mode.compare(u"wal", Qt::CaseInsensitive) != 0)
        fail(StoreErrorCode::SetupFailed,
             QStringLiteral("il giornale delle scritture (WAL) non è disponibile (modo: %1)")
                 .arg(mode));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    exec(QStringLiteral("PRAGMA cache_size=-32000"));
    exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    sqlite3_busy_timeout(m_db, 2000);
    registerFunctions();
}

void Database::registerFunctions() {
    if (sqlite3_create_function_v2(m_db, "it_like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   itLike, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(StoreErrorCode::SetupFailed, QStringLiteral("it_like: ") + lastError(m_db));
    if (sqlite3_create_collation_v2(m_db, "ITNOCASE", SQLITE_UTF8, nullptr, itNoCase, nullptr) !=
        SQLITE_OK)
        fail(StoreErrorCode::SetupFailed, QStringLiteral("ITNOCASE: ") + lastError(m_db));
}

int Database::changes() const {
    return sqlite3_changes(m_db);
}

std::shared_ptr<Database> Database::open(const QString& path) {
    const QString key = registryKey(path);
    if (auto existing = registry().value(key).lock())
        return existing;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        fail(StoreErrorCode::DatabaseMissing, path);
    if (!info.isFile())
        fail(StoreErrorCode::NotADatabase, path);

    std::shared_ptr<Database> db(new Database(path));
    // Read the header before anything could write: a foreign or newer file is never touched.
    const int version = db->checkedVersion();
    db->configure();
    // Reading the table list parses the whole schema: a damaged file is found here, at open,
    // rather than by the first screen that reads it.
    db->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"));
    if (version < schema::kVersion) {
        db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString copy = QStringLiteral("%1.v%2.bak").arg(path).arg(version);
        QFile::remove(copy);
        if (!QFile::copy(path, copy))
            fail(StoreErrorCode::CannotCreate, copy);
        QFile::setPermissions(copy, owneronly::kFile);
        if (beforeMigration())
            beforeMigration()(*db);
        db->migrate(version);
    }
    registry().insert(key, db);
    return db;
}

void Database::setBeforeMigration(std::function<void(Database&)> step) {
    beforeMigration() = std::move(step);
}

std::shared_ptr<Database> Database::create(const QString& path, const QDate& today) {
    // The engine gives its journal files the permissions of the database file, so making that
    // owner-only first keeps all of them so.
    QString reason;
    if (path.isEmpty() || !owneronly::createFile(path, &reason))
        fail(StoreErrorCode::CannotCreate,
             reason.isEmpty() ? path : path + QStringLiteral(": ") + reason);
    try {
        std::shared_ptr<Database> db(new Database(path));
        db->configure();
        Transaction tx(*db);
        db->migrate(0);
        insertFirstRunData(*db, today);
        tx.commit();
    } catch (const StoreError&) {
        removeDatabaseFiles(path);
        throw;
    }
    return open(path);
}

bool Database::exists(const QString& path) {
    try {
        return open(path) != nullptr;
    } catch (const StoreError&) {
        return false;
    }
}

void Database::migrate(int fromVersion) {
    Transaction tx(*this);
    for (int v = fromVersion; v < schema::kVersion; ++v)
        migrations()[v](*this);
    exec(QStringLiteral("PRAGMA application_id=%1").arg(schema::kApplicationId));
    exec(QStringLiteral("PRAGMA user_version=%1").arg(schema::kVersion));
    tx.commit();
}

void Database::exec(const QString& sql, const QVariantList& params) {
    Statement(m_db, sql).bind(params).run();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    Statement st(m_db, sql);
    st.bind(params);
    return st.step() ? st.value(0) : QVariant();
}

void Database::backupTo(const QString& path) {
    if (QString refused; !owneronly::createFile(path, &refused))
        fail(StoreErrorCode::CannotCreate, refused);
    const QByteArray file = QFile::encodeName(path);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(file.constData(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", m_db, "main")) {
            sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
        }
        rc = sqlite3_errcode(copy);
    }
    const QString reason = copy ? lastError(copy) : QStringLiteral("out of memory");
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK) {
        removeDatabaseFiles(path);
        fail(StoreErrorCode::CannotCreate, reason);
    }
}

void Database::restoreFrom(const QString& copyPath) {
    const QFileInfo info(copyPath);
    if (!info.exists())
        fail(StoreErrorCode::DatabaseMissing, copyPath);
    if (!info.isFile())
        fail(StoreErrorCode::NotADatabase, copyPath);
    // The copy itself is only read: checks, the update and the counters happen on a scratch
    // file, which then replaces this database's content in one write.
    const ScratchFile scratch{m_path + QStringLiteral(".restoring")};
    removeDatabaseFiles(scratch.path);
    int version = 0;
    {
        Database copy(copyPath);
        version = copy.checkedVersion();
        copy.backupTo(scratch.path);
    }
    Database work(scratch.path);
    work.configure();
    if (work.scalar(QStringLiteral("PRAGMA quick_check")).toString() != u"ok")
        fail(StoreErrorCode::Corrupt, copyPath);
    if (version < schema::kVersion)
        work.migrate(version);
    {
        // A number handed out since the copy was made is never handed out again.
        Transaction tx(work);
        Statement counters(m_db, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        counters.bind({});
        while (counters.step()) {
            const QVariantList row{counters.int64(1), counters.text(0)};
            work.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"),
                      row);
            if (work.changes() == 0)
                work.exec(QStringLiteral("INSERT INTO sqlite_sequence (seq, name) VALUES (?, ?)"),
                          row);
        }
        tx.commit();
    }
    sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", work.m_db, "main");
    if (!backup)
        fail(StoreErrorCode::Sql, lastError(m_db));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        fail(StoreErrorCode::Sql,
             QString::fromUtf8(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished)));
}

qint64 Database::reserveId(const TableDef& table) {
    Transaction tx(*this);
    const QString name = table.name;
    const qint64 seq =
        scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name})
            .toLongLong();
    const qint64 highest =
        scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(schema::quoted(name))).toLongLong();
    const qint64 next = std::max(seq, highest) + 1;
    if (table.maxId > 0 && next > table.maxId)
        fail(StoreErrorCode::CounterExhausted, name);
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_sequence WHERE name = ?"), {name})
            .toInt())
        exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {next, name});
    else
        exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {name, next});
    tx.commit();
    return next;
}

// ---------------------------------------------------------------------------------------------

Transaction::Transaction(Database& db)
    : m_db(db) {
    static quint64 counter = 0;
    m_name = QStringLiteral("tx%1").arg(++counter);
    m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

Transaction::~Transaction() {
    if (m_done)
        return;
    try {
        m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
    } catch (const StoreError&) {
        // The engine has already rolled the transaction back (for example after a full disk).
    }
}

void Transaction::commit() {
    m_db.exec(QStringLiteral("RELEASE ") + m_name);
    m_done = true;
}
