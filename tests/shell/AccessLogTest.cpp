// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/AccessLog.h"
#include "practice/PracticeUsers.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// status stays -1 when the program did not exit normally, as after a crash.
struct Outcome {
    int status = -1;
    QString out;
};

// Runs the program binary with --verify-log and the given arguments, waits up to 60 s, and keeps
// the exit code and the standard output decoded as UTF-8.
Outcome verifyLog(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(CORVELLA_BINARY), QStringList{"--verify-log"} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    Outcome result{-1, QString::fromUtf8(p.readAllStandardOutput())};
    if (p.exitStatus() == QProcess::NormalExit)
        result.status = p.exitCode();
    return result;
}

// Five events, the second and fourth of a patient.
void writeLog(Database& db) {
    // The events are one minute apart from 10:00 UTC, all from one user and one station. The
    // patient events are "Apertura" and the others "Modifica", with details "evento 0" to "evento
    // 4".
    const QDateTime start(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    for (int i = 0; i < 5; ++i)
        accesslog::append(db,
                          {start.addSecs(i * 60), "Giulia Ferri", "studio-1",
                           i % 2 ? std::optional<qint64>(3) : std::nullopt,
                           i % 2 ? "Apertura" : "Modifica", QStringLiteral("evento %1").arg(i)});
}

// n counts from 0 in ID order. Past the last row the result is null, and it converts to 0.
qint64 nthId(Database& db, int n) {
    return db
        .scalar(
            QStringLiteral("SELECT ID FROM RegistroAccessi ORDER BY ID LIMIT 1 OFFSET %1").arg(n))
        .toLongLong();
}

// An untouched log checks as intact with 5 rows, and the program prints "5 righe" and exits with
// status 0. Each tampering is then made on a fresh log and must be found at the expected row, with
// status 1.
TEST(AccessLog, EveryTamperingBreaksTheChain) {
    {
        TempDatabase t;
        writeLog(t.db());
        const accesslog::Verification intact = accesslog::verify(t.db());
        EXPECT_TRUE(intact.intact());
        EXPECT_EQ(intact.rows, 5);
        const Outcome out = verifyLog({t.path()});
        EXPECT_EQ(out.status, 0) << out.out.toStdString();
        EXPECT_TRUE(out.out.contains("5 righe")) << out.out.toStdString();
    }
    // In each statement %1 to %5 stand for the IDs of the first to fifth rows. Changing or
    // deleting the third row is found at position 2. A copy of the fifth row with a higher ID is
    // found at position 5, just after the last row. Swapping the second and third rows through a
    // spare ID is found at position 1. Deleting the fifth row leaves no bad row, only a missing
    // end.
    const struct {
        const char* tampering;
        int broken; // the row found first, by position; -1: the end is missing
    } cases[] = {
        {"UPDATE RegistroAccessi SET Dettaglio = 'nulla' WHERE ID = %3", 2},
        {"DELETE FROM RegistroAccessi WHERE ID = %3", 2},
        {"INSERT INTO RegistroAccessi (ID, Momento, Utente, Postazione, Evento, Dettaglio, "
         "Impronta) SELECT %5 + 1000, Momento, Utente, Postazione, Evento, Dettaglio, Impronta "
         "FROM RegistroAccessi WHERE ID = %5",
         5},
        // Two rows change places.
        {"UPDATE RegistroAccessi SET ID = 999999 WHERE ID = %2;"
         "UPDATE RegistroAccessi SET ID = %2 WHERE ID = %3;"
         "UPDATE RegistroAccessi SET ID = %3 WHERE ID = 999999",
         1},
        {"DELETE FROM RegistroAccessi WHERE ID = %5", -1},
    };
    for (const auto& c : cases) {
        TempDatabase t;
        Database& db = t.db();
        writeLog(db);
        if (testengine::onServer()) {
            // The server refuses to change or remove rows of the log, whoever asks; only the
            // tables' owner can lift that, as a tamperer with its rights would.
            for (const char* refused : {"UPDATE RegistroAccessi SET Utente = 'x'",
                                        "DELETE FROM RegistroAccessi", "TRUNCATE RegistroAccessi"})
                EXPECT_THROW(db.exec(refused), StoreError) << refused;
            // As the tables' owner, turning off the table's user triggers lets the tampering below
            // go through.
            db.exec("ALTER TABLE RegistroAccessi DISABLE TRIGGER USER");
        }
        QString sql = QString::fromUtf8(c.tampering);
        // QStringLiteral("%%1").arg(n) yields "%n", so each placeholder becomes the ID at position
        // n - 1. These IDs are read before any statement runs.
        for (int n = 1; n <= 5; ++n)
            sql.replace(QStringLiteral("%%1").arg(n), QString::number(nthId(db, n - 1)));
        // A case may hold several statements separated by semicolons, and they run one at a time.
        for (const QString& statement : sql.split(u';'))
            db.exec(statement);
        // The position is read after the tampering. When the third row was deleted, position 2
        // holds what was the fourth row, and the break shows there.
        const qint64 expected = c.broken < 0 ? 0 : nthId(db, c.broken);
        const accesslog::Verification result = accesslog::verify(db);
        EXPECT_FALSE(result.intact()) << c.tampering;
        EXPECT_EQ(result.brokenAt.value_or(0), expected) << c.tampering;
        EXPECT_EQ(result.endMissing, c.broken < 0) << c.tampering;
        const Outcome out = verifyLog({t.path()});
        EXPECT_EQ(out.status, 1) << c.tampering << out.out.toStdString();
        // The program names the broken row by its ID, followed by a colon. For a missing end there
        // is no such ID to look for.
        if (expected)
            EXPECT_TRUE(out.out.contains(QStringLiteral("alla riga %1:").arg(expected)))
                << out.out.toStdString();
    }
    // Without a database argument the program exits with status 2.
    EXPECT_EQ(verifyLog({}).status, 2);
}

// A role given the rights below may append to the log and read it. It may not change, delete,
// empty or unguard it, and its own append keeps the chain intact at 6 rows.
TEST(AccessLog, OnTheServerTheWorkstationRoleAddsRowsAndChangesNone) {
    if (!testengine::onServer())
        GTEST_SKIP() << "the roles are the server's";
    TempDatabase t; // made by the tables' owner
    EXPECT_TRUE(users::logUnguardedOnServer(t.db()));
    writeLog(t.db());
    // The workstation role and its rights as the manual gives them.
    const QString role = QStringLiteral("postazione_%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("parola-di-prova-%1").arg(role);
    const QString schema = t.db().scalar("SELECT current_schema()").toString();
    t.db().exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    t.db().exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
    // Every table gets read and write rights. Update, delete and truncate are then taken back on
    // the two log tables, and update is given back on registrofine alone. The names are in lower
    // case, as PostgreSQL stores unquoted ones.
    for (const QString& grant :
         {QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2"),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2"),
          QStringLiteral(
              "REVOKE UPDATE, DELETE, TRUNCATE ON registroaccessi, registrofine FROM %2"),
          QStringLiteral("GRANT UPDATE ON registrofine TO %2"),
          QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2")})
        t.db().exec(QString(grant).replace("%1", schema).replace("%2", role));
    {
        // The same database, reached with the role's name and password in the address.
        QUrl address(t.path());
        address.setUserName(role);
        address.setPassword(password);
        const std::shared_ptr<Database> workstation =
            Database::open(address.toString(QUrl::FullyEncoded));
        EXPECT_FALSE(users::logUnguardedOnServer(*workstation));
        accesslog::append(*workstation, {QDateTime::currentDateTimeUtc(), "Giulia Ferri",
                                         "studio-2", 3, "Apertura", "Scheda"});
        for (const char* refused :
             {"UPDATE RegistroAccessi SET Utente = 'x'", "DELETE FROM RegistroAccessi",
              "TRUNCATE RegistroAccessi", "ALTER TABLE RegistroAccessi DISABLE TRIGGER USER"})
            EXPECT_THROW(workstation->exec(refused), StoreError) << refused;
        const accesslog::Verification result = accesslog::verify(*workstation);
        EXPECT_TRUE(result.intact());
        EXPECT_EQ(result.rows, 6);
    }
    // DROP OWNED removes the rights granted to the role, which must happen before DROP ROLE can
    // succeed.
    t.db().exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    t.db().exec(QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
