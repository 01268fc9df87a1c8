// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TempDatabase.h"

#include "common/ItalianFormats.h"
#include "store/Recordset.h"
#include "support/TestEngine.h"

// m_path is built from m_dir's path and m_db from m_path, so the members must stay declared in
// that order for each to exist before the next uses it.
TempDatabase::TempDatabase(const QDate& today)
    : m_path(testengine::newLocation(m_dir.path()))
    , m_db(Database::create(m_path, today)) {}

qint64 TempDatabase::addLedgerRow(const QString& patientCode, const QString& date,
                                  const QString& dovuto, const QString& pagato,
                                  const QString& fatturato) {
    // Goes through a Recordset on the database path and sets the amounts as the typed text; an
    // empty amount leaves its column unset.
    Recordset rs;
    rs.setDatabaseName(m_path);
    rs.setRecordSource(QStringLiteral("Fatti"));
    rs.refresh();
    // addNew gives the new row's ID, which is returned once update has written the row.
    const qint64 id = rs.addNew();
    rs.setValue(QStringLiteral("CodicePaziente"), patientCode);
    rs.setValue(QStringLiteral("Data"), date);
    // The date must parse as dd/mm/yyyy, because parseDate's result is used without a check.
    rs.setValue(QStringLiteral("DateDiffer"), fmt::dayNumberText(*fmt::parseDate(date)));
    if (!dovuto.isEmpty())
        rs.setValue(QStringLiteral("Dovuto"), dovuto);
    if (!pagato.isEmpty())
        rs.setValue(QStringLiteral("Pagato"), pagato);
    if (!fatturato.isEmpty())
        rs.setValue(QStringLiteral("Fatturato"), fatturato);
    rs.update();
    rs.close();
    return id;
}

void makeFirstVersion(Database& db) {
    // Drops the columns that the first version lacked, then marks the schema as version 1.
    for (const char* column : {"incompet", "Foto4", "Foto5", "Foto6"})
        db.exec(QStringLiteral("ALTER TABLE Pazienti DROP COLUMN %1").arg(QLatin1String(column)));
    db.exec(QStringLiteral("PRAGMA user_version=1"));
    // A TRUNCATE checkpoint copies the write-ahead log into the main file and empties the log, so
    // the file alone holds the first-version database.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
