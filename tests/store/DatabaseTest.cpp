// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Database.h"
#include "store/Connection.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "support/FileSystemProbe.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include "support/Printers.h"
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The result of open is not checked: for a missing path or a folder, readAll on the unopened file
// returns an empty array, so the before and after comparisons still work for those cases.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A new database must have every table and view, its indexes, the version mark and the rows of the
// first run.
TEST(Database, NewDatabaseHasTheSchemaAndFirstRunData) {
    TempDatabase t(QDate(2026, 3, 5));
    Database& db = t.db();
    for (const char* name :
         {"Pazienti", "Fatti", "Setup", "Agenda", "Contabilità", "FattiQuery", "IDFirst"})
        EXPECT_NO_THROW(
            db.scalar("SELECT COUNT(*) FROM " + schema::quoted(QString::fromUtf8(name))))
            << name;
    // The index query depends on the engine; on the server the names are stored in lower case, so
    // the looked-up name is lowered too.
    const QString indexes = testengine::onServer()
                                ? "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = "
                                  "current_schema() AND indexname = LOWER(?)"
                                : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                  "name = ?";
    for (const char* index : {"CodicePaziente", "FattiDayNumber", "PazientiCognome"})
        EXPECT_EQ(db.scalar(indexes, {index}).toInt(), 1) << index;
    // versionMark pairs the application id with the schema version.
    EXPECT_EQ(db.connection().versionMark(),
              std::pair(qint64(schema::kApplicationId), schema::kVersion));

    // The Recordset opens the database by path, separately from the TempDatabase handle.
    Recordset cards;
    cards.setDatabaseName(t.path());
    cards.setRecordSource("Pazienti");
    cards.refresh();
    // A new database starts with two cards, and the first one has ID 1.
    ASSERT_EQ(cards.recordCount(), 2);
    EXPECT_EQ(cards.id(), 1);
    // The creation date 2026-03-05 is shown as 05/03/2026.
    EXPECT_EQ(cards.text("Data tracciato"), "05/03/2026");
    EXPECT_EQ(cards.text("motiv"), "In corso");
    EXPECT_EQ(cards.text("MedicoOperatore"), "24170");
    // The Recordset shows every column the schema gives Pazienti.
    EXPECT_EQ(cards.columnNames().size(), schema::table("Pazienti")->columns.size());
    EXPECT_EQ(schema::toothColumns().size(), 52);

    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Setup").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Fatti").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Agenda").toInt(), 7);
    // The accented weekday goes in as a bound parameter, converted from UTF-8.
    EXPECT_EQ(db.scalar("SELECT \"1\" FROM Agenda WHERE giorno = ?", {QString::fromUtf8("lunedì")})
                  .toString(),
              "09:00");
    EXPECT_EQ(db.scalar("SELECT \"1\" FROM Agenda WHERE giorno = 'domenica'").toString(), "");
    // The views return rows after setup: IDFirst gives 2, FattiQuery gives 0 because Fatti is
    // empty.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM IDFirst").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM FattiQuery").toInt(), 0);
}

// A file of the previous version: no "incompet", pictures only in Foto2 and Foto3.
TEST(Database, APreviousVersionIsCopiedAsideAndGetsTheNewColumns) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Corvella.mdb";
    const QString fresh = dir.path() + "/nuovo.mdb";
    auto columnsOf = [](Database& db) {
        QStringList names;
        Statement info(db, "PRAGMA table_info(Pazienti)");
        info.bind({});
        while (info.step())
            names << info.text(1);
        names.sort();
        return names;
    };
    {
        auto db = Database::create(path, QDate(2026, 3, 5));
        // compet and a Foto2 value are set before the database is made into a previous version, so
        // the upgrade can be seen to keep existing data.
        db->exec("UPDATE Pazienti SET compet = 1, Foto2 = x'89504e47' WHERE ID = 1");
        makeFirstVersion(*db);
    }
    // The bytes are read before open upgrades the file; the .v1.bak copy must match them exactly.
    const QByteArray before = bytesOf(path);
    auto db = Database::open(path);
    EXPECT_EQ(bytesOf(path + ".v1.bak"), before);
    EXPECT_EQ(db->scalar("PRAGMA user_version").toInt(), schema::kVersion);
    // After the upgrade the upgraded file and a fresh file must have the same set of columns.
    EXPECT_EQ(columnsOf(*db), columnsOf(*Database::create(fresh, QDate(2026, 3, 5))));
    // The new column incompet reads 0 on an old card, and Foto4 stays null.
    EXPECT_EQ(db->scalar("SELECT incompet FROM Pazienti WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT compet FROM Pazienti WHERE ID = 1").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT Foto2 FROM Pazienti WHERE ID = 1").toByteArray(),
              QByteArray::fromHex("89504e47"));
    EXPECT_TRUE(db->scalar("SELECT Foto4 FROM Pazienti WHERE ID = 1").isNull());
}

// Opening a path that is already open returns the same Database object, not a second connection.
TEST(Database, OneConnectionPerPath) {
    TempDatabase t;
    EXPECT_EQ(Database::open(t.path()).get(), &t.db());
}

// Every file or path that is not one of this program's databases is refused with the right code,
// and it is neither changed nor created.
TEST(Database, RefusesWhatIsNotACorvellaDatabaseAndLeavesItUntouched) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.mdb");
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write("not a database at all, just some text that is long enough for a header");
    }
    const QString foreign = dir.filePath("foreign.mdb");
    {
        // A valid SQLite file that has no application id of ours.
        sqlite3* db = nullptr;
        sqlite3_open(foreign.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QString empty = dir.filePath("empty.mdb");
    // Opening for writing creates a file of zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    // Marked as ours but with a version this program never writes (a new file gets 1 or more).
    const QString unversioned = dir.filePath("unversioned.mdb");
    const QString negative = dir.filePath("negative.mdb");
    // These files carry the program's application id, but their user_version is 0 or negative.
    for (const auto& [path, version] :
         {std::pair{unversioned, 0}, std::pair{negative, -872415232}}) {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        const QByteArray sql = QStringLiteral("CREATE TABLE t(x); PRAGMA application_id=%1; "
                                              "PRAGMA user_version=%2;")
                                   .arg(schema::kApplicationId)
                                   .arg(version)
                                   .toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // A folder and an empty path are also among the cases; only the missing file and the empty
    // path give DatabaseMissing, and every other case gives NotADatabase.
    const struct {
        QString path;
        StoreErrorCode code;
    } cases[] = {{text, StoreErrorCode::NotADatabase},
                 {foreign, StoreErrorCode::NotADatabase},
                 {empty, StoreErrorCode::NotADatabase},
                 {unversioned, StoreErrorCode::NotADatabase},
                 {negative, StoreErrorCode::NotADatabase},
                 {dir.path(), StoreErrorCode::NotADatabase},
                 {dir.filePath("missing.mdb"), StoreErrorCode::DatabaseMissing},
                 {QString(), StoreErrorCode::DatabaseMissing}};
    for (const auto& c : cases) {
        const QByteArray before = bytesOf(c.path);
        try {
            // ADD_FAILURE is used instead of FAIL, so the loop goes on and the remaining cases
            // still run when one of them opens.
            Database::open(c.path);
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), c.code) << c.path.toStdString();
        }
        EXPECT_EQ(bytesOf(c.path), before) << c.path.toStdString();
        // Database::exists must also say no for every refused path.
        EXPECT_FALSE(Database::exists(c.path));
    }
    // A failed open must not create the missing file.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.mdb")));
}

// A user_version one above kVersion gives NewerDatabase, and the file stays byte for byte the
// same.
TEST(Database, RefusesANewerDatabase) {
    QTemporaryDir dir;
    const QString path = dir.filePath("newer.mdb");
    {
        auto db = Database::create(path, QDate(2026, 3, 5));
        db->exec(QStringLiteral("PRAGMA user_version=%1").arg(schema::kVersion + 1));
    }
    const QByteArray before = bytesOf(path);
    try {
        Database::open(path);
        ADD_FAILURE() << "a newer database was opened";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::NewerDatabase);
    }
    EXPECT_EQ(bytesOf(path), before);
}

// create throws both on an existing file and on a folder that does not exist.
TEST(Database, CreateNeverOverwritesAFile) {
    TempDatabase t;
    EXPECT_THROW(Database::create(t.path(), QDate(2026, 1, 1)), StoreError);
    QTemporaryDir dir;
    EXPECT_THROW(Database::create(dir.filePath("no/such/folder/x.mdb"), QDate(2026, 1, 1)),
                 StoreError);
}

// IDs come from a stored counter and not from the highest row: reserveId gives consecutive
// numbers, a stored ledger row gets a higher one, and deleting every row does not move the counter
// back.
TEST(Database, CounterNeverGoesBack) {
    TempDatabase t;
    const TableDef& fatti = *schema::table("Fatti");
    const qint64 first = t.db().reserveId(fatti);
    const qint64 second = t.db().reserveId(fatti);
    EXPECT_EQ(second, first + 1);
    const qint64 stored = t.addLedgerRow("1", "01/02/2026");
    EXPECT_GT(stored, second);
    t.db().exec("DELETE FROM Fatti");
    EXPECT_GT(t.db().reserveId(fatti), stored);
}

TEST(Database, PatientCounterStopsAt32767) {
    TempDatabase t;
    // With 32766 as the highest card, the next ID given is the last allowed one, 32767, and asking
    // again throws CounterExhausted.
    t.db().exec("INSERT INTO Pazienti (ID, cognome) VALUES (32766, 'X')");
    const TableDef& cards = *schema::table("Pazienti");
    EXPECT_EQ(t.db().reserveId(cards), 32767);
    try {
        t.db().reserveId(cards);
        ADD_FAILURE() << "an ID past 32767 was given";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::CounterExhausted);
    }
}

// it_like(pattern, text) treats * as any run of characters, including none, and ? as exactly one;
// case is ignored for accented letters too, so *È* matches caffè and *àn* matches DÀNGELO.
TEST(Database, LikeAndCollationIgnoreCaseForItalianLetters) {
    TempDatabase t;
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*rossi*", "ROSSI", true},   {"*perrà*", "PERRÀ", true},  {"*È*", "caffè", true},
        {"d'ang*", "D'Angelo", true}, {"*ang*", "D'Angelo", true}, {"r?ssi", "Rossi", true},
        {"r?ssi", "Russo", false},    {"*x*", "Rossi", false},     {"*", "", true},
        {"a*b*c", "aXXbYYc", true},   {"a*b*c", "aXXbYY", false},  {"*1234*", "333 1234567", true},
        {"*ROS*", "rossi", true},     {"*ng*", "DÀNGELO", true},   {"*àn*", "DÀNGELO", true},
        {"*ssa*", "ROSS", false},     {"**", "ROSSI", true}};
    for (const auto& c : cases)
        EXPECT_EQ(t.db()
                      .scalar("SELECT it_like(?, ?)",
                              {QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)})
                      .toInt(),
                  c.match ? 1 : 0)
            << c.pattern << " / " << c.text;
    // The ITNOCASE collation also counts upper- and lower-case accented letters as equal.
    EXPECT_EQ(t.db().scalar("SELECT 'DEVE' = 'Deve' COLLATE ITNOCASE").toInt(), 1);
    EXPECT_EQ(t.db().scalar("SELECT 'ÀNCORA' = 'àncora' COLLATE ITNOCASE").toInt(), 1);
}

TEST(Database, QueriesCompareAndSortIgnoringCaseThroughOneHelper) {
    TempDatabase t;
    // IDs 10 to 14; only ID 10, whose second digit is 0, gets motiv IN CORSO, and the others get
    // Concluso.
    const char* marks[][2] = {
        {"10", "DEVE"}, {"11", "Deve"}, {"12", "deve"}, {"13", "Pagato"}, {"14", "ÈDEVE"}};
    for (const auto& m : marks)
        t.db().exec("INSERT INTO Pazienti (ID, cognome, BOLLO, motiv) VALUES (?, ?, ?, ?)",
                    {QString(m[0]).toInt(), QString::fromUtf8(m[1]), QString::fromUtf8(m[1]),
                     QString::fromUtf8(m[0][1] == '0' ? "IN CORSO" : "Concluso")});
    const QString sql =
        "SELECT COUNT(*) FROM Pazienti WHERE " + schema::equalsIgnoringCase("BOLLO");
    // Deve matches IDs 10, 11 and 12, which gives 3; èdeve matches only ÈDEVE; and among IDs from
    // 10 up, only ID 10 equals In Corso without case, so 4 rows differ.
    EXPECT_EQ(t.db().scalar(sql, {"Deve"}).toInt(), 3);
    EXPECT_EQ(t.db().scalar(sql, {"èdeve"}).toInt(), 1) << "accented letters too";
    EXPECT_EQ(t.db()
                  .scalar("SELECT COUNT(*) FROM Pazienti WHERE ID >= 10 AND " +
                              schema::differsIgnoringCase("motiv"),
                          {"In Corso"})
                  .toInt(),
              4);
    // A plain binary order would put Beta and ZETA before alfa, because upper-case letters sort
    // first; the helper must give alfa, Beta, ZETA.
    Statement order(t.db(),
                    "WITH v(x) AS (VALUES ('ZETA'), ('alfa'), ('Beta')) SELECT x FROM v ORDER BY " +
                        schema::orderIgnoringCase("x"));
    order.bind({});
    QStringList sorted;
    while (order.step())
        sorted << order.text(0);
    EXPECT_EQ(sorted, (QStringList{"alfa", "Beta", "ZETA"}));

    // The file names no collation of ours: standard tools can check it.
    if (testengine::onServer())
        return;
    // A plain SQLite connection, read-only and without the program's functions or collations, must
    // still pass integrity_check.
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(t.path()).constData(), &plain, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(plain, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(plain);
}

// Bytes 100 to 4095 are overwritten, which leaves SQLite's 100-byte file header intact, so the
// file still looks like one of ours; open must report Corrupt and not NotADatabase.
TEST(Database, ADamagedFileIsReportedAsDamaged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("danneggiato.mdb");
    Database::create(path, QDate(2026, 3, 5));
    QByteArray bytes = bytesOf(path);
    // Keep the header (the file still says it is ours) and ruin the table list after it.
    for (int i = 100; i < 4096 && i < bytes.size(); ++i)
        bytes[i] = char(0xA5);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    try {
        Database::open(path);
        FAIL() << "a damaged file opened";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::Corrupt) << e.detail().toStdString();
    }
}

// A Transaction destroyed without commit rolls back: the two cards are still there afterwards, and
// only the committed delete of card 2 stays.
TEST(Database, TransactionRollsBackUnlessCommitted) {
    TempDatabase t;
    {
        Transaction tx(t.db());
        t.db().exec("DELETE FROM Pazienti");
    }
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Pazienti").toInt(), 2);
    {
        Transaction tx(t.db());
        t.db().exec("DELETE FROM Pazienti WHERE ID = 2");
        tx.commit();
    }
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Pazienti").toInt(), 1);
}

} // namespace

namespace {

// With the probe reporting a network share, the database uses a rollback journal and exclusive
// locking instead of a -wal file.
TEST(Database, OnANetworkShareTheFileKeepsARollbackJournalAndStaysLocked) {
    SKIP_ON_SERVER();
    QTemporaryDir dir;
    const QString path = dir.filePath("Condiviso.mdb");
    // The replaced probe answers for every path until it goes out of scope at the end of the test.
    const ScopedFileSystemProbe share([](const QString&) { return FileSystemKind{true, "cifs"}; });
    {
        auto db = Database::create(path, QDate(2026, 3, 5));
        EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "delete");
        EXPECT_EQ(db->scalar("PRAGMA locking_mode").toString(), "exclusive");
        db->exec("UPDATE Pazienti SET cognome = 'CONDIVISO' WHERE ID = 1");
    }
    EXPECT_FALSE(QFile::exists(path + "-wal"));
    // Once this program has written, no other can use the file while it stays open here.
    auto db = Database::open(path);
    // The write comes first, so the exclusive lock is taken and held; after it, a second plain
    // connection must fail even to read.
    db->exec("UPDATE Pazienti SET Nome = 'Primo' WHERE ID = 1");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(other, "SELECT COUNT(*) FROM Pazienti", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    // The change made before the file was closed was written to it.
    EXPECT_EQ(db->scalar("SELECT cognome FROM Pazienti WHERE ID = 1").toString(), "CONDIVISO");
}

} // namespace
