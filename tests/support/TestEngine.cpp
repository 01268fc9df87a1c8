// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestEngine.h"

#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <libpq-fe.h>

namespace testengine {

// Only the exact value "postgres" selects the server; an unset variable or any other value keeps
// the file engine.
bool onServer() {
    return qgetenv("CORVELLA_TEST_ENGINE") == "postgres";
}

QString newLocation(const QString& folder) {
    // On the file engine this only names a file in the folder; nothing is created here.
    if (!onServer())
        return QDir(folder).filePath(QStringLiteral("Corvella.mdb"));
    const QString server = qEnvironmentVariable("CORVELLA_TEST_PG_URI");
    if (server.isEmpty()) {
        ADD_FAILURE() << "CORVELLA_TEST_PG_URI is not set: run the suite through scripts/test, "
                         "which starts the test server";
        // ADD_FAILURE does not stop the test, so an empty location is returned for the caller to
        // carry on with.
        return {};
    }
    // The counter lives for the whole process and, together with the process id, keeps every
    // schema distinct: the third call in process 4120 makes practice_4120_3.
    static int made = 0;
    const QString schema =
        QStringLiteral("practice_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    PGconn* conn = PQconnectdb(server.toUtf8().constData());
    PGresult* result =
        PQexec(conn, QStringLiteral("CREATE SCHEMA %1").arg(schema).toUtf8().constData());
    const bool made_ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // A failed CREATE SCHEMA is reported, but the connection string is still returned.
    if (!made_ok)
        ADD_FAILURE() << "cannot make a schema on the test server: " << PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    // The schema is chosen through libpq's options parameter, percent-encoded so the "=" survives
    // in the URI, giving "?options=-csearch_path%3Dpractice_4120_3"; the URI from the variable
    // must therefore carry no query of its own.
    return server + QStringLiteral("?options=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("-csearch_path=") + schema));
}

void refuseUpdates(Database& db, const QString& table) {
    if (!onServer()) {
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 "
                               "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END")
                    .arg(table));
        return;
    }
    // OR REPLACE lets the function be made again when a second table is refused.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE "
                           "plpgsql AS $$ BEGIN RAISE EXCEPTION 'scrittura rifiutata'; END $$"));
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE "
                           "FUNCTION refuse_write()")
                .arg(table));
}

void allowUpdates(Database& db, const QString& table) {
    // PostgreSQL names triggers per table, so dropping one needs ON and the table; the file engine
    // names them per database.
    db.exec(onServer() ? QStringLiteral("DROP TRIGGER refuse ON %1").arg(table)
                       : QStringLiteral("DROP TRIGGER refuse"));
}

QString joinedInIdOrder(const QString& expression) {
    return onServer() ? QStringLiteral("string_agg(%1, ',' ORDER BY ID)").arg(expression)
                      : QStringLiteral("group_concat(%1)").arg(expression);
}

} // namespace testengine
