// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/Recordset.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"
#include "ui/StoreMessages.h"

#include <QCoreApplication>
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

TEST(ServerConnectFailureTest, TheCauseIsToldFromWhatLibpqSays) {
    // libpq's texts in English and in its Italian translation, the server's in either language.
    const QString home = "/home/studio/.postgresql/root.crt";
    const QString own = "/etc/studio/ca.crt";
    using enum StoreErrorCode;
    const struct {
        const char* message;
        const char* sslMode;
        QString root;
        bool needsPassword;
        bool usedPassword;
        StoreErrorCode code;
    } cases[] = {
        {"connection to server at \"db\", port 5432 failed: root certificate file "
         "\"/home/studio/.postgresql/root.crt\" does not exist\nEither provide the file or change "
         "sslmode to disable server certificate verification.",
         "verify-full", home, false, false, CertificateNotVerified},
        {"connessione al server su \"db\", porta 5432 non riuscita: il file "
         "\"/home/studio/.postgresql/root.crt\" del certificato radice non esiste\nPer favore "
         "fornisci il file oppure cambia sslmode per disabilitare la verifica del certificato del "
         "server.",
         "verify-ca", home, false, false, CertificateNotVerified},
        {"connection to server at \"db\", port 5432 failed: could not read root certificate file "
         "\"/etc/studio/ca.crt\": no certificate or crl found",
         "verify-ca", own, false, false, CertificateNotVerified},
        {"connection to server at \"db\", port 5432 failed: SSL error: certificate verify failed",
         "verify-ca", own, false, false, CertificateNotVerified},
        {"connessione al server su \"db\", porta 5432 non riuscita: errore SSL: certificate verify "
         "failed",
         "verify-full", home, false, false, CertificateNotVerified},
        // A root certificate in the default place is checked with "require" too.
        {"connection to server at \"db\", port 5432 failed: SSL error: certificate verify failed",
         "require", home, false, false, CertificateNotVerified},
        {"connection to server at \"db\", port 5432 failed: server certificate for "
         "\"db.studio\" does not match host name \"db\"",
         "verify-full", home, false, false, CertificateWrongName},
        {"connessione al server su \"db\", porta 5432 non riuscita: il certificato per il server "
         "\"db.studio\" non combacia col nome host \"db\"",
         "verify-full", own, false, false, CertificateWrongName},
        {"connection to server at \"db\", port 5432 failed: server does not support SSL, but SSL "
         "was required",
         "require", home, false, false, TlsUnavailable},
        {"connessione al server su \"db\", porta 5432 non riuscita: il server non supporta SSL, ma "
         "SSL è stato richiesto",
         "verify-full", home, false, false, TlsUnavailable},
        {"invalid sslmode value: \"sicura\"", "sicura", home, false, false, UnknownSslMode},
        {"valore sslmode non valido: \"Require\"", "Require", home, false, false, UnknownSslMode},
        {"connection to server at \"db\", port 5432 failed: FATAL:  database \"studio\" does not "
         "exist",
         "", home, false, true, DatabaseMissing},
        {"connessione al server su \"db\", porta 5432 non riuscita: FATALE:  il database "
         "\"studio\" non esiste",
         "", home, false, true, DatabaseMissing},
        {"connection to server at \"db\", port 5432 failed: FATAL:  role \"segreteria\" does not "
         "exist",
         "", home, false, false, LoginFailed},
        {"connection to server at \"db\", port 5432 failed: FATAL:  password authentication failed "
         "for user \"studio\"",
         "prefer", home, false, true, LoginFailed},
        {"connection to server at \"db\", port 5432 failed: fe_sendauth: no password supplied", "",
         home, true, false, LoginFailed},
        // Nothing said about the certificate: the server was not reached at all.
        {"connection to server at \"db\" (192.168.1.10), port 5432 failed: Connection "
         "refused\n\tIs "
         "the server running on that host and accepting TCP/IP connections?",
         "verify-full", home, false, false, ServerUnreachable},
    };
    for (const auto& k : cases) {
        const PgConnection::ConnectFailure failure{QString::fromUtf8(k.message),
                                                   QString::fromUtf8(k.sslMode), k.root,
                                                   k.needsPassword, k.usedPassword};
        EXPECT_EQ(int(PgConnection::classify(failure)), int(k.code)) << k.message;
    }
}

TEST(ServerConnectFailureTest, ACertificateThatCannotBeVerifiedNamesTheFileExpected) {
    const StoreError error(StoreErrorCode::CertificateNotVerified,
                           "/home/studio/.postgresql/root.crt\npostgresql://db/studio\nroot "
                           "certificate file \"/home/studio/.postgresql/root.crt\" does not exist");
    const QString message = storeErrorMessage(error);
    EXPECT_TRUE(message.startsWith(
        "Il certificato del server del database non può essere verificato, quindi la connessione "
        "non è stata aperta.\nIl certificato radice con cui verificarlo è atteso nel file:\n"
        "/home/studio/.postgresql/root.crt\nCopiare in quel file"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("sslrootcert="));
    EXPECT_TRUE(message.endsWith("\n\npostgresql://db/studio\nroot certificate file "
                                 "\"/home/studio/.postgresql/root.crt\" does not exist"));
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

// Runs SQL on the test server as its administrator; the first value of its result.
QByteArray asAdmin(const QByteArray& sql) {
    PGconn* admin = PQconnectdb(qgetenv("CORVELLA_TEST_PG_URI").constData());
    PGresult* result = PQexec(admin, sql.constData());
    const ExecStatusType status = PQresultStatus(result);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        << sql.constData() << ": " << PQerrorMessage(admin);
    const QByteArray first =
        PQntuples(result) > 0 ? QByteArray(PQgetvalue(result, 0, 0)) : QByteArray();
    PQclear(result);
    PQfinish(admin);
    return first;
}

qint64 sessionOf(Database& db) {
    return db.scalar("SELECT pg_backend_pid()").toLongLong();
}

// The server ends the session, as a restart, an administrator or an idle timeout does.
void endSession(qint64 session) {
    EXPECT_EQ(asAdmin("SELECT pg_terminate_backend(" + QByteArray::number(session) + ", 5000)"),
              "t");
}

TEST_F(ServerTest, AConnectionTheServerDroppedIsMadeAgainForTheNextSearchOrSave) {
    TempDatabase t;
    Recordset cards;
    cards.setDatabaseName(t.path());
    cards.setRecordSource("Pazienti");
    cards.refresh();

    endSession(sessionOf(t.db()));
    EXPECT_TRUE(cards.findFirst("cognome = ?", {"PROVA"}));
    EXPECT_EQ(cards.id(), 2);
    // The row query stays prepared on the new connection.
    endSession(sessionOf(t.db()));
    cards.moveFirst();
    EXPECT_EQ(cards.text("cognome"), "ESEMPIO");

    cards.setValue("cognome", "NUOVO");
    cards.setValue("Indirizzo", "Via Nuova 1");
    endSession(sessionOf(t.db()));
    cards.update();
    EXPECT_FALSE(cards.hasPendingEdits());
    EXPECT_EQ(t.db().scalar("SELECT cognome FROM Pazienti WHERE ID = 1").toString(), "NUOVO");
    EXPECT_EQ(t.db().scalar("SELECT Indirizzo FROM Pazienti WHERE ID = 1").toString(),
              "Via Nuova 1");
}

TEST_F(ServerTest, ATransactionGoesOnOnANewConnectionOnlyWhileItHasNotWritten) {
    TempDatabase t;
    Database& db = t.db();
    const auto stored = [&](const char* column) {
        return db.scalar(QString("SELECT %1 FROM Pazienti WHERE ID = 1").arg(column)).toString();
    };
    {
        const qint64 session = sessionOf(db);
        Transaction tx(db);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Pazienti").toInt(), 2);
        Transaction inner(db);
        endSession(session);
        db.exec("UPDATE Pazienti SET cognome = 'LETTO' WHERE ID = 1");
        inner.commit();
        tx.commit();
    }
    EXPECT_EQ(stored("cognome"), "LETTO");

    try {
        // What it wrote went with the connection; nothing more of it is sent.
        const qint64 session = sessionOf(db);
        Transaction tx(db);
        db.exec("UPDATE Pazienti SET cognome = 'SCRITTO' WHERE ID = 1");
        endSession(session);
        db.exec("UPDATE Pazienti SET Nome = 'Mezzo' WHERE ID = 1");
        tx.commit();
        ADD_FAILURE() << "committed";
    } catch (const StoreError& error) {
        EXPECT_EQ(int(error.code()), int(StoreErrorCode::ServerLostWrite));
    }
    EXPECT_EQ(stored("cognome"), "LETTO");
    EXPECT_EQ(stored("Nome"), "Paziente");
}

// A login of its own on the test server, with what a workstation needs on one practice; the
// server can shut it out and let it in again.
class OwnLogin {
public:
    explicit OwnLogin(TempDatabase& t)
        : m_role("corvella_postazione_" + QByteArray::number(QCoreApplication::applicationPid())) {
        const QByteArray schema = t.db().scalar("SELECT current_schema()").toString().toUtf8();
        asAdmin("CREATE ROLE " + m_role + " LOGIN PASSWORD 'postazione'");
        asAdmin("GRANT USAGE ON SCHEMA " + schema + " TO " + m_role);
        asAdmin("GRANT ALL ON ALL TABLES IN SCHEMA " + schema + " TO " + m_role);
        asAdmin("GRANT ALL ON ALL SEQUENCES IN SCHEMA " + schema + " TO " + m_role);
        m_location = QString(t.path()).replace(qEnvironmentVariable("CORVELLA_TEST_PG_USER") + '@',
                                               QString::fromLatin1(m_role) + ":postazione@");
    }
    ~OwnLogin() {
        endSessions();
        asAdmin("DROP OWNED BY " + m_role);
        asAdmin("DROP ROLE " + m_role);
    }
    QString location() const { return m_location; }
    void shutOut() {
        asAdmin("ALTER ROLE " + m_role + " NOLOGIN");
        endSessions();
    }
    void letIn() { asAdmin("ALTER ROLE " + m_role + " LOGIN"); }

private:
    void endSessions() {
        asAdmin("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE usename = '" +
                m_role + "'");
    }
    QByteArray m_role;
    QString m_location;
};

TEST_F(ServerTest, AFailureThatLastsSaysWhetherAChangeWasLost) {
    TempDatabase t;
    OwnLogin login(t);
    {
        Recordset cards;
        cards.setDatabaseName(login.location());
        cards.setRecordSource("Pazienti");
        cards.refresh();
        ASSERT_TRUE(cards.seek(Recordset::Index::PrimaryKey, 1));
        login.shutOut();

        try {
            cards.findFirst("cognome = ?", {"PROVA"});
            ADD_FAILURE() << "found";
        } catch (const StoreError& error) {
            EXPECT_EQ(int(error.code()), int(StoreErrorCode::ServerUnreachable));
            EXPECT_TRUE(storeErrorMessage(error).startsWith(
                "Impossibile comunicare con il server del database: i dati non sono stati letti."))
                << "nothing was being changed";
        }
        cards.setValue("cognome", "NUOVO");
        try {
            cards.update();
            ADD_FAILURE() << "stored";
        } catch (const StoreError& error) {
            EXPECT_EQ(int(error.code()), int(StoreErrorCode::ServerLostWrite));
            EXPECT_TRUE(storeErrorMessage(error).startsWith(
                "Impossibile comunicare con il server del database: la modifica non è stata "
                "memorizzata."));
        }
        EXPECT_TRUE(cards.hasPendingEdits()) << "what was typed is kept";
        EXPECT_EQ(cards.text("cognome"), "NUOVO");

        // Once the server lets the workstation in again the same save goes through.
        login.letIn();
        cards.update();
    }
    EXPECT_EQ(t.db().scalar("SELECT cognome FROM Pazienti WHERE ID = 1").toString(), "NUOVO");
}

TEST_F(ServerTest, AnAddressAskingForTlsOfAServerWithoutItIsToldSo) {
    TempDatabase t;
    if (t.db().scalar("SHOW ssl").toString() == "on")
        GTEST_SKIP() << "the test server offers TLS";
    const struct {
        const char* sslMode;
        StoreErrorCode code;
        const char* message;
    } cases[] = {
        {"require", StoreErrorCode::TlsUnavailable,
         "Il server del database non accetta connessioni protette (TLS), ma l'indirizzo le "
         "richiede con sslmode."},
        {"verify-full", StoreErrorCode::TlsUnavailable,
         "Il server del database non accetta connessioni protette (TLS)"},
        {"sicura", StoreErrorCode::UnknownSslMode,
         "Il valore di sslmode scritto nell'indirizzo del server non esiste."},
    };
    for (const auto& k : cases) {
        const QString location = t.path() + "&sslmode=" + k.sslMode;
        try {
            Database::open(location);
            ADD_FAILURE() << "opened with sslmode=" << k.sslMode;
        } catch (const StoreError& error) {
            EXPECT_EQ(int(error.code()), int(k.code)) << error.detail().toStdString();
            const QString message = storeErrorMessage(error);
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(k.message))) << message.toStdString();
            EXPECT_TRUE(message.contains(location)) << "the address is shown";
        }
    }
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
