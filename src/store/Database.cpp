// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Database.h"

#include "common/ItalianFormats.h"
#include "common/OwnerOnly.h"
#include "store/Connection.h"
#include "store/FileConnection.h"
#include "store/FileSystem.h"
#include "store/InvoiceRegister.h"
#include "store/PgConnection.h"
#include "store/Schema.h"
#include "store/StartingConsentForms.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <functional>

namespace {

[[noreturn]] void fail(StoreErrorCode code, const QString& detail) {
    throw StoreError(code, detail);
}

QHash<QString, std::weak_ptr<Database>>& registry() {
    static QHash<QString, std::weak_ptr<Database>> openDatabases;
    return openDatabases;
}

QString registryKey(const QString& location) {
    return Database::isServerLocation(location) ? PgConnection::withoutPassword(location)
                                                : QFileInfo(location).absoluteFilePath();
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

FileConnection& fileOf(Database& db) {
    auto* file = dynamic_cast<FileConnection*>(&db.connection());
    if (!file)
        fail(StoreErrorCode::CannotCreate,
             QStringLiteral("le copie di un database su server si fanno sul server"));
    return *file;
}

// The kinds of recall a practice starts with.
void insertRecallKinds(Database& db) {
    for (const auto& [name, months] :
         {std::pair{QStringLiteral("Igiene"), 6}, {QStringLiteral("Controllo"), 12}})
        db.exec(QStringLiteral("INSERT INTO TipiRichiamo (Nome, Mesi) VALUES (?, ?)"),
                {name, months});
}

// The example cards, the settings row, the kinds of recall and the weekday time template of a
// new practice.
void insertFirstRunData(Database& db, const QDate& today) {
    const QString insertCard = QStringLiteral(
        "INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\", Indirizzo, PHone, "
        "CELLULARE, \"Data tracciato\", MedicoOperatore, motiv, spee, ContenzBite) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'In corso', '(Scheda Corrente)', ?)");
    const TableDef& cards = *schema::table(QStringLiteral("Pazienti"));
    const QString traced = today.toString(Qt::ISODate);
    db.exec(insertCard,
            {db.reserveId(cards), "ESEMPIO", "Paziente", "1970-05-14", "Via delle Prove 1, Paese",
             "000 0000001", "300 0000001", traced, fmt::dayNumberText(today), "Scheda di esempio"});
    db.exec(insertCard,
            {db.reserveId(cards), "PROVA", "Scheda", "1985-11-02", "Piazza Fittizia 2, Paese",
             "000 0000002", "300 0000002", traced, fmt::dayNumberText(today), "Scheda di esempio"});
    db.exec(
        QStringLiteral(
            "INSERT INTO Setup (ID, numeroprogr, bollo, DispositivoTS) VALUES (?, '1', '2', 1)"),
        {db.reserveId(*schema::table(QStringLiteral("Setup")))});
    insertStartingConsentForms(db, today.startOfDay(Qt::UTC));
    insertRecallKinds(db);

    // Mornings 09:00-13:45 in the left half, afternoons 14:30-19:15 in the right, every quarter
    // of an hour; Saturday has the morning only, Sunday nothing.
    const QStringList days = {"lunedì",  "martedì", "mercoledì", "giovedì",
                              "venerdì", "sabato",  "domenica"};
    QStringList cols{QStringLiteral("ID"), QStringLiteral("giorno")};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    for (int slot = 1; slot <= 40; ++slot) {
        cols << schema::quoted(QString::number(slot));
        marks << QStringLiteral("?");
    }
    const QString insertDay = QStringLiteral("INSERT INTO Agenda (%1) VALUES (%2)")
                                  .arg(cols.join(u','), marks.join(u','));
    const TableDef& agenda = *schema::table(QStringLiteral("Agenda"));
    for (int d = 0; d < days.size(); ++d) {
        QVariantList values{db.reserveId(agenda), days[d]};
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
// on a new database there is nothing left to add.
void addMissingColumns(Database& db, const QString& tableName, const QStringList& columns) {
    const TableDef* table = schema::table(tableName);
    const QSet<QString> present = db.connection().columnsOf(table->name);
    for (const QString& column : columns)
        if (!present.contains(column.toLower()))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                        .arg(schema::quoted(table->name),
                             schema::columnSql(table->columns[table->columnIndex(column)],
                                               db.connection().dialect())));
}

// Each step brings the schema from version i to i + 1.
const QList<std::function<void(Database&)>>& migrations() {
    static const QList<std::function<void(Database&)>> steps{
        [](Database& db) {
            for (const QString& sql : schema::createStatements(db.connection().dialect()))
                db.exec(sql);
            db.connection().createEngineObjects();
        },
        // "Incompetenti" gets a column of its own; every archive tab keeps its picture.
        [](Database& db) {
            addMissingColumns(db, QStringLiteral("Pazienti"),
                              {QStringLiteral("incompet"), QStringLiteral("Foto4"),
                               QStringLiteral("Foto5"), QStringLiteral("Foto6")});
        },
        // The day-number expression is now the same on every engine.
        [](Database& db) {
            db.exec(QStringLiteral("DROP INDEX IF EXISTS FattiDayNumber"));
            db.exec(schema::dayNumberIndexSql(db.connection().dialect()));
        },
        // The health-expense export: the patient's refusal, the export's settings and the
        // register of issued invoices, filled once from the ledger rows of invoices issued so far.
        [](Database& db) {
            addMissingColumns(db, QStringLiteral("Pazienti"), {QStringLiteral("Opposizione730")});
            addMissingColumns(db, QStringLiteral("Setup"),
                              {QStringLiteral("CertificatoTS"), QStringLiteral("BolloVoceSeparata"),
                               QStringLiteral("DispositivoTS")});
            db.exec(
                QStringLiteral("UPDATE Setup SET DispositivoTS = 1 WHERE DispositivoTS IS NULL"));
            const TableDef& issued = *schema::table(QStringLiteral("FattureEmesse"));
            if (!db.connection().columnsOf(issued.name).isEmpty())
                return;
            db.exec(schema::createTableSql(issued, db.connection().dialect()));
            db.exec(QStringLiteral("CREATE INDEX FattureEmesseData ON FattureEmesse(DataFattura)"));
            invoiceregister::recoverFromLedger(db);
        },
        // The appointment days, the per-patient lists and the price list move into the store;
        // the program folder's files are imported when the practice is opened, not here.
        [](Database& db) {
            addMissingColumns(db, QStringLiteral("Setup"), {QStringLiteral("TariffarioOriginale")});
            for (const QString& name : schema::programFileTables()) {
                const TableDef& table = *schema::table(name);
                if (db.connection().columnsOf(table.name).isEmpty())
                    db.exec(schema::createTableSql(table, db.connection().dialect()));
            }
            for (const QString& sql : schema::programFileIndexes())
                db.exec(sql);
        },
        // The key the safety copies are encrypted to.
        [](Database& db) {
            addMissingColumns(db, QStringLiteral("Setup"),
                              {QStringLiteral("CopieIdStudio"),
                               QStringLiteral("CopieChiavePubblica"), QStringLiteral("CopieSale"),
                               QStringLiteral("CopieCostoOps"), QStringLiteral("CopieCostoMemoria"),
                               QStringLiteral("CopieChiaveSegreta")});
        },
        // The periodontal exams.
        [](Database& db) {
            const TableDef& exams = *schema::table(QStringLiteral("EsamiParodontali"));
            if (db.connection().columnsOf(exams.name).isEmpty())
                db.exec(schema::createTableSql(exams, db.connection().dialect()));
            db.exec(schema::periodontalExamIndex());
        },
        // The practice's users, none until the owner turns them on, and the access log.
        [](Database& db) {
            addMissingColumns(db, QStringLiteral("Setup"),
                              {QStringLiteral("AccessoProtetto"), QStringLiteral("MinutiBlocco")});
            for (const QString& name : {QStringLiteral("Utenti"), QStringLiteral("RegistroAccessi"),
                                        QStringLiteral("RegistroFine")}) {
                const TableDef& table = *schema::table(name);
                if (db.connection().columnsOf(table.name).isEmpty())
                    db.exec(schema::createTableSql(table, db.connection().dialect()));
            }
            db.exec(schema::accessLogIndex());
            if (db.isServer())
                for (const QString& sql : schema::accessLogGuards())
                    db.exec(sql);
        },
        // The patients' contact consents and the texts the practice edits.
        [](Database& db) {
            QStringList consents;
            for (const QString& way :
                 {QStringLiteral("SMS"), QStringLiteral("Email"), QStringLiteral("Posta")})
                consents << QStringLiteral("Consenso") + way
                         << QStringLiteral("DataConsenso") + way;
            addMissingColumns(db, QStringLiteral("Pazienti"),
                              consents + QStringList{QStringLiteral("NotaConsensi"),
                                                     QStringLiteral("NonContattare")});
            const TableDef& texts = *schema::table(QStringLiteral("TestiStudio"));
            if (db.connection().columnsOf(texts.name).isEmpty())
                db.exec(schema::createTableSql(texts, db.connection().dialect()));
            db.exec(schema::practiceTextIndex());
        },
        // Where and how well the safety copies are kept.
        [](Database& db) {
            addMissingColumns(db, QStringLiteral("Setup"),
                              {QStringLiteral("CopieSecondoLuogo"),
                               QStringLiteral("CopieAvvisoSecondo"),
                               QStringLiteral("CopieUltimaBuona"), QStringLiteral("CopieDal"),
                               QStringLiteral("CopiePostazione")});
        },
        // The consent forms (with the starting set), the signed consents and the price list's
        // treatment categories.
        [](Database& db) {
            for (const QString& name : schema::consentTables()) {
                const TableDef& table = *schema::table(name);
                if (db.connection().columnsOf(table.name).isEmpty())
                    db.exec(schema::createTableSql(table, db.connection().dialect()));
            }
            for (const QString& sql : schema::consentIndexes())
                db.exec(sql);
            // A practice already in use gets the starting forms now; a new one gets them with its
            // first-run data, and a copy being made gets the forms of the practice it copies.
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Setup")).toLongLong() > 0)
                insertStartingConsentForms(db, QDateTime::currentDateTimeUtc());
        },
        // Recalls: their kinds, the card's kind, the contacts log, the label sheet and the mail
        // server's settings.
        [](Database& db) {
            addMissingColumns(db, QStringLiteral("Pazienti"), {QStringLiteral("TipoRichiamo")});
            addMissingColumns(db, QStringLiteral("Setup"),
                              {QStringLiteral("EtichetteRighe"), QStringLiteral("EtichetteColonne"),
                               QStringLiteral("EtichetteMargineSup"),
                               QStringLiteral("EtichetteMargineLat"), QStringLiteral("PostaServer"),
                               QStringLiteral("PostaPorta"), QStringLiteral("PostaSicurezza"),
                               QStringLiteral("PostaUtente"), QStringLiteral("PostaMittente")});
            // A practice made before recalls gets the starting kinds; a new one (whose first step
            // made every table) gets them with its first-run data, and a copy the original's.
            const bool upgrading =
                db.connection().columnsOf(QStringLiteral("TipiRichiamo")).isEmpty();
            for (const QString& name :
                 {QStringLiteral("TipiRichiamo"), QStringLiteral("Contatti")}) {
                const TableDef& table = *schema::table(name);
                if (db.connection().columnsOf(table.name).isEmpty())
                    db.exec(schema::createTableSql(table, db.connection().dialect()));
            }
            db.exec(schema::contactIndex());
            if (upgrading)
                insertRecallKinds(db);
        },
    };
    return steps;
}

} // namespace

// ---------------------------------------------------------------------------------------------

Statement::Statement(Database& db, const QString& sql)
    : m_cursor(db.connection().prepare(sql)) {}

Statement::~Statement() = default;

Statement& Statement::bind(const QVariantList& values) {
    m_cursor->bind(values);
    return *this;
}

bool Statement::step() {
    return m_cursor->step();
}

void Statement::run() {
    while (step()) {
    }
}

int Statement::columnCount() const {
    return m_cursor->columnCount();
}

QString Statement::columnName(int column) const {
    return m_cursor->columnName(column);
}

bool Statement::isNull(int column) const {
    return m_cursor->isNull(column);
}

qint64 Statement::int64(int column) const {
    return m_cursor->int64(column);
}

QString Statement::text(int column) const {
    const QByteArrayView bytes = m_cursor->utf8(column);
    return bytes.data() ? QString::fromUtf8(bytes.data(), bytes.size()) : QString();
}

QByteArrayView Statement::utf8(int column) const {
    return m_cursor->utf8(column);
}

QByteArrayView Statement::utf8OrNull(int column) const {
    return m_cursor->utf8OrNull(column);
}

QVariant Statement::value(int column) const {
    return m_cursor->value(column);
}

std::optional<qint64> Statement::wholeNumber(int column) const {
    return m_cursor->wholeNumber(column);
}

// ---------------------------------------------------------------------------------------------

Database::Database(QString path, std::unique_ptr<Connection> connection)
    : m_path(std::move(path))
    , m_connection(std::move(connection)) {}

Database::~Database() {
    // A connection of its own (a copy being read) leaves the shared one of its path registered.
    auto& open = registry();
    if (auto it = open.find(registryKey(m_path)); it != open.end() && it->expired())
        open.erase(it);
}

bool Database::isServerLocation(const QString& location) {
    return PgConnection::isUri(location);
}

namespace {
std::function<void(Database&, const RowChange&)>& changeRecorder() {
    static std::function<void(Database&, const RowChange&)> recorder;
    return recorder;
}
} // namespace

void Database::setChangeRecorder(std::function<void(Database&, const RowChange&)> recorder) {
    changeRecorder() = std::move(recorder);
}

void Database::recordChange(const RowChange& change) {
    if (changeRecorder())
        changeRecorder()(*this, change);
}

void Database::setPasswordSource(std::function<QString(const QString&)> ask) {
    PgConnection::setPasswordSource(std::move(ask));
}

bool Database::isEmptyServerDatabase(const QString& location) {
    if (auto existing = registry().value(registryKey(location)).lock())
        return false;
    return PgConnection(location).isEmpty();
}

bool Database::isServer() const {
    return m_connection->dialect() == schema::Dialect::Postgres;
}

std::unique_ptr<Connection> Database::connect(const QString& location) {
    if (isServerLocation(location))
        return std::make_unique<PgConnection>(location);
    return std::make_unique<FileConnection>(location);
}

int Database::checkedVersion() {
    const auto [appId, version] = m_connection->versionMark();
    // Every database of ours gets its mark and a version of 1 or more in one transaction: a
    // marked one with a version below 1 was not written by this program, and no migration fits it.
    if (appId != schema::kApplicationId || version < 1)
        fail(StoreErrorCode::NotADatabase, m_path);
    if (version > schema::kVersion)
        fail(StoreErrorCode::NewerDatabase, m_path);
    return version;
}

int Database::changes() const {
    return m_connection->changes();
}

std::shared_ptr<Database> Database::open(const QString& location) {
    const QString key = registryKey(location);
    if (auto existing = registry().value(key).lock())
        return existing;
    const bool server = isServerLocation(location);
    if (!server) {
        const QFileInfo info(location);
        if (location.isEmpty() || !info.exists())
            fail(StoreErrorCode::DatabaseMissing, location);
        if (!info.isFile())
            fail(StoreErrorCode::NotADatabase, location);
    }

    std::shared_ptr<Database> db(new Database(
        server ? PgConnection::withoutPassword(location) : location, connect(location)));
    // Read the mark before anything could write: a foreign or newer database is never touched.
    const int version = db->checkedVersion();
    if (auto* file = dynamic_cast<FileConnection*>(db->m_connection.get()))
        file->configure(isOnNetworkShare(location));
    // A damaged file is found here, at open, rather than by the first screen that reads it.
    db->m_connection->checkReadable();
    if (version < schema::kVersion) {
        if (auto* file = dynamic_cast<FileConnection*>(db->m_connection.get())) {
            file->checkpoint();
            const QString copy = QStringLiteral("%1.v%2.bak").arg(location).arg(version);
            QFile::remove(copy);
            if (!QFile::copy(location, copy))
                fail(StoreErrorCode::CannotCreate, copy);
            QFile::setPermissions(copy, owneronly::kFile);
            if (beforeMigration())
                beforeMigration()(*db);
        }
        db->migrate(version);
    }
    registry().insert(key, db);
    return db;
}

void Database::setBeforeMigration(std::function<void(Database&)> step) {
    beforeMigration() = std::move(step);
}

std::shared_ptr<Database> Database::create(const QString& location, const QDate& today) {
    return createWith(location, [&](Database& db) { insertFirstRunData(db, today); });
}

std::shared_ptr<Database> Database::createWith(const QString& location,
                                               const std::function<void(Database&)>& fill) {
    if (isServerLocation(location)) {
        Database db(PgConnection::withoutPassword(location), connect(location));
        // Only an empty database gets the schema: one holding anything else is not ours to
        // change, one of ours already exists.
        if (!db.m_connection->isEmpty()) {
            if (db.m_connection->versionMark().first == schema::kApplicationId)
                fail(StoreErrorCode::CannotCreate,
                     QStringLiteral("%1: il database contiene già i dati di uno studio")
                         .arg(db.m_path));
            fail(StoreErrorCode::NotADatabase, db.m_path);
        }
        db.build(fill);
        return open(location);
    }
    // The engine gives its journal files the permissions of the database file, so making that
    // owner-only first keeps all of them so.
    QString reason;
    if (location.isEmpty() || !owneronly::createFile(location, &reason))
        fail(StoreErrorCode::CannotCreate,
             reason.isEmpty() ? location : location + QStringLiteral(": ") + reason);
    try {
        auto file = std::make_unique<FileConnection>(location);
        file->configure(isOnNetworkShare(location));
        Database db(location, std::move(file));
        db.build(fill);
    } catch (const StoreError&) {
        removeDatabaseFiles(location);
        throw;
    }
    return open(location);
}

bool Database::exists(const QString& location) {
    try {
        return open(location) != nullptr;
    } catch (const StoreError&) {
        return false;
    }
}

void Database::build(const std::function<void(Database&)>& fill) {
    Transaction tx(*this);
    migrate(0);
    fill(*this);
    tx.commit();
}

void Database::migrate(int fromVersion) {
    Transaction tx(*this);
    for (int v = fromVersion; v < schema::kVersion; ++v)
        migrations()[v](*this);
    m_connection->setVersionMark(schema::kApplicationId, schema::kVersion);
    tx.commit();
}

void Database::exec(const QString& sql, const QVariantList& params) {
    Statement(*this, sql).bind(params).run();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    Statement st(*this, sql);
    st.bind(params);
    return st.step() ? st.value(0) : QVariant();
}

void Database::backupTo(const QString& path) {
    fileOf(*this).backupTo(path);
}

std::optional<QString> Database::checkCopy(const QString& copyPath, Database* source) {
    const QFileInfo info(copyPath);
    if (!info.exists())
        fail(StoreErrorCode::DatabaseMissing, copyPath);
    if (!info.isFile())
        fail(StoreErrorCode::NotADatabase, copyPath);
    Database copy(copyPath, std::make_unique<FileConnection>(copyPath));
    copy.checkedVersion();
    if (copy.scalar(QStringLiteral("PRAGMA quick_check")).toString() != u"ok")
        fail(StoreErrorCode::Corrupt, copyPath);
    if (!source)
        return std::nullopt;
    for (const TableDef& table : schema::tables()) {
        // A database of an older version lacks some tables (the copy made before its update).
        if (source->connection().columnsOf(table.name).isEmpty() ||
            copy.connection().columnsOf(table.name).isEmpty())
            continue;
        const QString count =
            QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema::quoted(table.name));
        if (copy.scalar(count).toLongLong() != source->scalar(count).toLongLong())
            return table.name;
    }
    return std::nullopt;
}

void Database::restoreFrom(const QString& copyPath) {
    FileConnection& live = fileOf(*this);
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
        Database copy(copyPath, std::make_unique<FileConnection>(copyPath));
        version = copy.checkedVersion();
        copy.backupTo(scratch.path);
    }
    auto workFile = std::make_unique<FileConnection>(scratch.path);
    FileConnection& work = *workFile;
    work.configure(isOnNetworkShare(scratch.path));
    Database workDb(scratch.path, std::move(workFile));
    if (workDb.scalar(QStringLiteral("PRAGMA quick_check")).toString() != u"ok")
        fail(StoreErrorCode::Corrupt, copyPath);
    if (version < schema::kVersion)
        workDb.migrate(version);
    {
        // A number handed out since the copy was made is never handed out again.
        Transaction tx(workDb);
        work.keepHigherCounters(live);
        tx.commit();
    }
    live.replaceContentWith(work);
}

void Database::lockForBulkWrite(const QStringList& tables) {
    if (!isServer())
        return;
    QStringList names;
    for (const QString& table : tables)
        names << schema::quoted(table);
    exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(names.join(u',')));
}

qint64 Database::reserveId(const TableDef& table) {
    Transaction tx(*this);
    const qint64 next = m_connection->nextId(table);
    tx.commit();
    return next;
}

// ---------------------------------------------------------------------------------------------

Transaction::Transaction(Database& db)
    : m_db(db)
    , m_outermost(db.m_transactionDepth == 0) {
    static quint64 counter = 0;
    m_name = QStringLiteral("tx%1").arg(++counter);
    m_db.exec(m_outermost ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + m_name);
    ++m_db.m_transactionDepth;
}

Transaction::~Transaction() {
    if (m_done)
        return;
    --m_db.m_transactionDepth;
    try {
        if (m_outermost) {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } else {
            m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name);
            m_db.exec(QStringLiteral("RELEASE ") + m_name);
        }
    } catch (const StoreError&) {
        // The engine has already rolled the transaction back (for example after a full disk or
        // a lost connection).
    }
}

void Transaction::commit() {
    m_db.exec(m_outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_name);
    m_done = true;
    --m_db.m_transactionDepth;
}
