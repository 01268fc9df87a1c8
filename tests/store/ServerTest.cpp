#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/Recordset.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

TEST(ServerSqlTest, MarksAndNamesTakeTheServersFormOutsideTexts) {
    const struct {
        const char* sql;
        const char* server;
        int marks;
    } cases[] = {
        {"SELECT \"Data di nascita\" FROM Pazienti WHERE ID = ?",
         "SELECT \"data di nascita\" FROM Pazienti WHERE ID = $1", 1},
        {"UPDATE Setup SET numeroprogr = ? WHERE numeroprogr = ? AND \"ID\" = ?",
         "UPDATE Setup SET numeroprogr = $1 WHERE numeroprogr = $2 AND \"id\" = $3", 3},
        {"SELECT 'Che? ''Sì?''' AS \"A?\"", "SELECT 'Che? ''Sì?''' AS \"a?\"", 0},
        {"INSERT INTO \"Contabilità\" (\"Descrizione\") VALUES (?)",
         "INSERT INTO \"contabilità\" (\"descrizione\") VALUES ($1)", 1},
    };
    for (const auto& k : cases) {
        int marks = -1;
        EXPECT_EQ(PgConnection::serverSql(QString::fromUtf8(k.sql), &marks), QByteArray(k.server));
        EXPECT_EQ(marks, k.marks) << k.sql;
    }
}

TEST(ServerSqlTest, TheRememberedAddressHoldsNoPassword) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"postgresql://studio:segreta@server:5432/corvella?user=studio",
         "postgresql://studio@server:5432/corvella?user=studio"},
        {"postgresql://server/corvella?user=studio&password=segreta&sslmode=require",
         "postgresql://server/corvella?user=studio&sslmode=require"},
        {"postgres://server/corvella?password=segreta", "postgres://server/corvella"},
        {"postgresql://server/corvella?user=studio", "postgresql://server/corvella?user=studio"},
        {"/home/studio/Corvella.mdb", "/home/studio/Corvella.mdb"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PgConnection::withoutPassword(k.given), QString(k.kept)) << k.given;
}

// The test server's address with other credentials or another port.
QString serverWith(const QString& userInfo, int port = 0) {
    QUrl url(qEnvironmentVariable("CORVELLA_TEST_PG_URI"));
    url.setUserInfo(userInfo);
    if (port)
        url.setPort(port);
    return url.toString();
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testengine::onServer())
            GTEST_SKIP() << "riguarda solo il server";
    }
    void TearDown() override { Database::setPasswordSource({}); }
};

TEST_F(ServerTest, BadAddressesAndPasswordsAreRefusedClearly) {
    const QByteArray password = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    QStringList asked;
    Database::setPasswordSource([&](const QString& location) {
        asked << location;
        return QString();
    });
    const struct {
        QString location;
        StoreErrorCode code;
    } cases[] = {
        {serverWith("corvella_admin:sbagliata"), StoreErrorCode::LoginFailed},
        {serverWith("corvella_admin"), StoreErrorCode::LoginFailed}, // asked, not given
        {serverWith("corvella_admin", 1), StoreErrorCode::ServerUnreachable},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.location.toStdString());
        try {
            Database::open(k.location);
            ADD_FAILURE() << "opened";
        } catch (const StoreError& error) {
            EXPECT_EQ(int(error.code()), int(k.code)) << error.detail().toStdString();
            EXPECT_FALSE(error.detail().contains("sbagliata")) << "no password in messages";
        }
    }
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked[0].contains(':' + QString::fromUtf8(password)));
    qputenv("PGPASSWORD", password);
}

TEST_F(ServerTest, APasswordAskedOnceServesTheWholeRun) {
    const QByteArray password = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    int asked = 0;
    Database::setPasswordSource([&](const QString&) {
        ++asked;
        return QString::fromUtf8(password);
    });
    const QString location = serverWith("corvella_admin") + "?application_name=password";
    // Two connections of their own (nothing keeps the first one open).
    EXPECT_NO_THROW(Database::isEmptyServerDatabase(location));
    EXPECT_NO_THROW(Database::isEmptyServerDatabase(location));
    EXPECT_EQ(asked, 1) << "kept in memory for the rest of the run";
    qputenv("PGPASSWORD", password);
}

TEST_F(ServerTest, ASaveWhileTheServerIsGoneStoresNothingAndKeepsTheEdits) {
    TempDatabase t;
    Recordset cards;
    cards.setDatabaseName(t.path());
    cards.setRecordSource("Pazienti");
    cards.refresh();
    ASSERT_TRUE(cards.seek(Recordset::Index::PrimaryKey, 1));
    cards.setValue("cognome", "NUOVO");
    cards.setValue("Indirizzo", "Via Nuova 1");

    // The server ends this workstation's session, as a restart or a network fault does.
    const qint64 session = t.db().scalar("SELECT pg_backend_pid()").toLongLong();
    PGconn* admin = PQconnectdb(qgetenv("CORVELLA_TEST_PG_URI").constData());
    PQclear(
        PQexec(admin, QByteArray("SELECT pg_terminate_backend(" + QByteArray::number(session) + ")")
                          .constData()));
    PQfinish(admin);

    try {
        cards.update();
        ADD_FAILURE() << "stored";
    } catch (const StoreError& error) {
        EXPECT_EQ(int(error.code()), int(StoreErrorCode::ServerUnreachable));
    }
    EXPECT_TRUE(cards.hasPendingEdits()) << "what was typed is kept";
    EXPECT_EQ(cards.text("cognome"), "NUOVO");

    // Once the server answers again the same save goes through whole.
    cards.update();
    EXPECT_EQ(t.db().scalar("SELECT cognome FROM Pazienti WHERE ID = 1").toString(), "NUOVO");
    EXPECT_EQ(t.db().scalar("SELECT Indirizzo FROM Pazienti WHERE ID = 1").toString(),
              "Via Nuova 1");
}

TEST_F(ServerTest, ADatabaseThatIsNotAPracticeIsRefusedAndLeftAlone) {
    TempDatabase t;
    t.db().exec("CREATE TABLE altro (x INTEGER)");
    t.db().exec("DELETE FROM corvella_schema");
    // A fresh connection reads the mark again.
    const QString other = t.path() + "&application_name=altro";
    EXPECT_FALSE(Database::isEmptyServerDatabase(other));
    try {
        Database::open(other);
        ADD_FAILURE() << "opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(int(error.code()), int(StoreErrorCode::NotADatabase));
    }
    try {
        Database::create(other, QDate(2026, 3, 5));
        ADD_FAILURE() << "created";
    } catch (const StoreError& error) {
        EXPECT_EQ(int(error.code()), int(StoreErrorCode::NotADatabase));
    }
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM altro").toInt(), 0);
}

} // namespace
