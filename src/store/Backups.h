// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/CopyCipher.h"
#include "store/ProgramFolder.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// The safety copies of the database in the Backup folder of the program folder, named with the
// minute they were made: "Corvella-2026-03-05-1030.mdb", then "-2", "-3", ... within the same
// minute; an encrypted copy ends in ".cifrata" instead, and the copy made before the database is
// brought up to a new version is named "Corvella-aggiornamento-...". Files named otherwise are
// never listed nor removed. A second folder (a USB drive, a network folder) may hold the same
// copies, named and kept the same way.
//
// Copies are kept over months, not minutes: the newest of each of the last kDays days, of each of
// the last kWeeks weeks (Monday to Sunday) and of each of the last kMonths months, today's day,
// week and month included; a copy dated after today (a clock put back) is kept too. The copies
// made before an upgrade are kept kUpgradeDays days besides, outside that rule.
class Backups {
public:
    static constexpr int kDays = 14;
    static constexpr int kWeeks = 8;
    static constexpr int kMonths = 12;
    static constexpr int kUpgradeDays = 365;

    enum class Occasion { Usual, BeforeUpgrade };

    struct Copy {
        QString path;
        QDateTime made; // the minute in its name
        qint64 size = 0;
        bool encrypted = false;
        Occasion occasion = Occasion::Usual;
    };

    // Where a complete copy of a database goes: next to it, named with the date and time
    // ("Corvella-2026-12-13-1530.mdb"); "-2", "-3", ... are added rather than overwrite a file.
    static QString copyPath(const QString& databasePath, const QDateTime& now);

    explicit Backups(const ProgramFolder& folder)
        : m_folder(folder) {}

    QString folderPath() const { return m_folder.backupPath(); }

    // A consistent copy of the database in a new owner-only file of the folder (made when
    // missing), through the engine's online backup; returns its path. With a key the copy is
    // encrypted to it, and the plain copy made on the way is never left behind. Throws
    // CannotCreate with the reason when it cannot be made, leaving no file behind.
    QString make(Database& db, const QDateTime& now,
                 const std::optional<copycipher::PracticeKey>& key = std::nullopt,
                 Occasion occasion = Occasion::Usual) const;
    // Writes a copy of the Backup folder into a second folder under a copy's name, then removes
    // there the copies the keeping rule does not keep on `today`; returns the path written. The
    // copy is written under a temporary name, flushed to the disk and only then renamed, so a
    // half-written file never carries a copy's name. A missing folder is never made (a drive not
    // plugged in would otherwise fill the disk below its mount point). Throws CannotCreate with
    // the reason, leaving nothing behind in the folder.
    static QString writeInto(const QString& folder, const QString& copyPath, const QDate& today);
    // Which of the copies are kept on `today` (true) or removed.
    static QList<bool> keptOn(const QList<Copy>& copies, const QDate& today);

    // Removes the copies the keeping rule does not keep on `today`.
    void rotate(const QDate& today) const;
    static void rotate(const QString& folder, const QDate& today);
    // The copies, newest first.
    QList<Copy> list() const;
    // Replaces the database's content with a copy's (see Database::restoreFrom), then rotates.
    // An encrypted copy is first decrypted with the passphrase into a scratch file beside the
    // database, removed on every way out; a copy of another practice than the database's is
    // refused. Throws StoreError, or copycipher::CopyError when the copy cannot be opened; either
    // way the database is as it was.
    void restore(Database& db, const QString& copyPath, const QDate& today,
                 const QByteArray& passphrase = {}) const;
    // The same replacement, with no Backup folder to rotate (the restore command).
    static void restoreInto(Database& db, const QString& copyPath,
                            const QByteArray& passphrase = {});

private:
    ProgramFolder m_folder;
};
