#include "support/TestEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <libpq-fe.h>

namespace testengine {

bool onServer() {
    return qgetenv("CORVELLA_TEST_ENGINE") == "postgres";
}

QString newLocation(const QString& folder) {
    if (!onServer())
        return QDir(folder).filePath(QStringLiteral("Corvella.mdb"));
    const QString server = qEnvironmentVariable("CORVELLA_TEST_PG_URI");
    if (server.isEmpty()) {
        ADD_FAILURE() << "CORVELLA_TEST_PG_URI is not set: run the suite through scripts/test, "
                         "which starts the test server";
        return {};
    }
    static int made = 0;
    const QString schema =
        QStringLiteral("practice_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    PGconn* conn = PQconnectdb(server.toUtf8().constData());
    PGresult* result =
        PQexec(conn, QStringLiteral("CREATE SCHEMA %1").arg(schema).toUtf8().constData());
    const bool made_ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!made_ok)
        ADD_FAILURE() << "cannot make a schema on the test server: " << PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    return server + QStringLiteral("?options=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("-csearch_path=") + schema));
}

} // namespace testengine
