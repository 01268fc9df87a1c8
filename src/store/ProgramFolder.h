// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>

// The program folder: Locdb, Tariffario, the default database and the Prv, Agd and Backup
// folders.
class ProgramFolder {
public:
    explicit ProgramFolder(QString path);
    // The user's data folder, where the program keeps its files unless told otherwise.
    static QString defaultPath();

    QString path() const { return m_path; }
    QString file(const QString& name) const;
    QString locdbPath() const { return file(QStringLiteral("Locdb")); }
    QString tariffarioPath() const { return file(QStringLiteral("Tariffario")); }
    QString defaultDatabasePath() const { return file(QStringLiteral("Corvella.mdb")); }
    QString prvPath() const { return file(QStringLiteral("Prv")); }
    QString agdPath() const { return file(QStringLiteral("Agd")); }
    QString backupPath() const { return file(QStringLiteral("Backup")); }
    // The agenda's file of a day, named as the day is written: "venerdì 3 marzo  2006".
    QString agendaDayPath(const QDate& day) const;

    // Creates the folder itself (with its missing parents), and Prv, Agd or Backup when asked,
    // all owner-only, as they hold patient data; failure is left to the next write.
    bool ensureExists() const;
    bool ensureSubfolder(const QString& name) const;

private:
    QString m_path;
};
