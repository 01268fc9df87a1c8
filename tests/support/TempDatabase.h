// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/Database.h"

#include <QTemporaryDir>
#include <memory>

// A new practice database in a temporary folder (or on the test server), for store tests.
class TempDatabase {
public:
    explicit TempDatabase(const QDate& today = QDate(2026, 3, 5));
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    Database& db() { return *m_db; }
    std::shared_ptr<Database> shared() { return m_db; }

    // Adds a ledger row for a patient (empty code: a cash row) and returns its ID.
    qint64 addLedgerRow(const QString& patientCode, const QString& date, const QString& dovuto = {},
                        const QString& pagato = {}, const QString& fatturato = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<Database> m_db;
};

// Turns a new database into one of the first version (no "incompet", pictures only in Foto2 and
// Foto3), its journal folded into the file, as an older program left it.
void makeFirstVersion(Database& db);
