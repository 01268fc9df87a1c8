// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Backups.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "support/Printers.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QDateTime kCopied(QDate(2026, 3, 5), QTime(10, 30));

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString surname(Database& db, qint64 id) {
    return db.scalar("SELECT cognome FROM Pazienti WHERE ID = ?", {id}).toString();
}

// Files the restore leaves beside the database: only its own.
QStringList filesBeside(const QString& databasePath) {
    return QDir(QFileInfo(databasePath).path()).entryList({"*.restoring*"}, QDir::Files);
}

TEST(Backups, RestoreBringsBackTheCopyWholeAndTheCountersNeverGoBack) {
    SKIP_ON_SERVER();
    TempDatabase t;
    Database& db = t.db();
    const Backups backups{ProgramFolder(t.folder())};
    db.exec("INSERT INTO Pazienti (ID, cognome) VALUES (3, 'COPIA')");
    t.addLedgerRow("3", "01/02/2026", "40");
    const QString copy = backups.make(db, kCopied);
    EXPECT_EQ(copy, QDir(t.folder()).filePath("Backup/Corvella-2026-03-05-1030.mdb"));
    const QByteArray copied = bytesOf(copy);

    db.exec("DELETE FROM Fatti");
    db.exec("DELETE FROM Pazienti WHERE ID = 3");
    db.exec("UPDATE Pazienti SET cognome = 'DOPO' WHERE ID = 1");
    const TableDef& cards = *schema::table("Pazienti");
    qint64 last = 0;
    for (int i = 0; i < 5; ++i)
        last = db.reserveId(cards);

    backups.restore(db, copy, kCopied.date());
    EXPECT_EQ(surname(db, 1), "ESEMPIO");
    EXPECT_EQ(surname(db, 3), "COPIA");
    EXPECT_EQ(db.scalar("SELECT Dovuto FROM Fatti WHERE CodicePaziente = '3'").toLongLong(),
              400000);
    EXPECT_EQ(db.reserveId(cards), last + 1) << "numbers handed out before the restore stay used";
    EXPECT_EQ(bytesOf(copy), copied) << "the copy is only read";
    EXPECT_TRUE(filesBeside(t.path()).isEmpty());
}

TEST(Backups, ACopyOfAnOlderVersionIsBroughtUpToDateAsItIsRestored) {
    SKIP_ON_SERVER();
    TempDatabase t;
    const QString old = QDir(t.folder()).filePath("vecchio.mdb");
    {
        auto db = Database::create(old, QDate(2026, 3, 5));
        db->exec("UPDATE Pazienti SET cognome = 'VECCHIO', compet = 1 WHERE ID = 1");
        makeFirstVersion(*db);
    }
    const QByteArray before = bytesOf(old);

    t.db().restoreFrom(old);
    EXPECT_EQ(t.db().scalar("PRAGMA user_version").toInt(), schema::kVersion);
    EXPECT_EQ(surname(t.db(), 1), "VECCHIO");
    EXPECT_EQ(t.db().scalar("SELECT incompet FROM Pazienti WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(bytesOf(old), before);
    EXPECT_FALSE(QFile::exists(old + ".v1.bak"));
}

TEST(Backups, AnUnusableCopyLeavesTheDatabaseAsItWas) {
    SKIP_ON_SERVER();
    TempDatabase t;
    Database& db = t.db();
    const QDir dir(t.folder());
    const QString good = Backups(ProgramFolder(t.folder())).make(db, kCopied);
    db.exec("UPDATE Pazienti SET cognome = 'ATTUALE' WHERE ID = 1");

    const QString foreign = dir.filePath("estraneo.mdb");
    {
        auto other = Database::create(dir.filePath("altro.mdb"), QDate(2026, 3, 5));
        other->exec("PRAGMA application_id=0");
        other->backupTo(foreign);
    }
    const QString newer = dir.filePath("nuovo.mdb");
    {
        auto other = Database::create(dir.filePath("recente.mdb"), QDate(2026, 3, 5));
        other->exec(QStringLiteral("PRAGMA user_version=%1").arg(schema::kVersion + 1));
        other->backupTo(newer);
    }
    const QString cut = dir.filePath("tagliato.mdb");
    const QByteArray whole = bytesOf(good);
    writeBytes(cut, whole.left(whole.size() / 2));
    const QString text = dir.filePath("testo.mdb");
    writeBytes(text,
               QByteArray("not a database, just some text long enough for a header").repeated(4));

    const struct {
        const char* what;
        QString path;
        StoreErrorCode code;
    } cases[] = {
        {"a text file", text, StoreErrorCode::NotADatabase},
        {"a database of another program", foreign, StoreErrorCode::NotADatabase},
        {"a database of a newer program", newer, StoreErrorCode::NewerDatabase},
        {"a copy cut short", cut, StoreErrorCode::Corrupt},
        {"a copy that is gone", dir.filePath("sparito.mdb"), StoreErrorCode::DatabaseMissing},
        {"a folder", dir.path(), StoreErrorCode::NotADatabase},
    };
    for (const auto& c : cases) {
        const QByteArray copyBefore = bytesOf(c.path);
        try {
            db.restoreFrom(c.path);
            ADD_FAILURE() << c.what << " was restored";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.code(), c.code) << c.what << ": " << error.detail().toStdString();
        }
        EXPECT_EQ(surname(db, 1), "ATTUALE") << c.what;
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Pazienti").toInt(), 2) << c.what;
        EXPECT_EQ(bytesOf(c.path), copyBefore) << c.what;
        EXPECT_TRUE(filesBeside(t.path()).isEmpty()) << c.what;
    }
}

} // namespace

namespace {

// A copy at every closing of a year, at 13:00 and 19:00: on the last day, which are kept.
TEST(Backups, OverAYearOfClosingsTheNewestOfEachDayWeekAndMonthAreKept) {
    const QDate first(2025, 3, 6);
    const QDate today(2026, 3, 5); // a Thursday
    QList<QDateTime> made;
    for (QDate d = first; d <= today; d = d.addDays(1))
        made << QDateTime(d, QTime(13, 0)) << QDateTime(d, QTime(19, 0));
    const QList<bool> kept = Backups::keptOn(made, today);
    QList<QDateTime> keptTimes;
    for (qsizetype i = 0; i < made.size(); ++i)
        if (kept[i])
            keptTimes << made[i];

    QList<QDateTime> expected;
    // The newest of each month from April 2025 (the 12th month back) to February 2026.
    for (QDate m(2025, 4, 1); m < QDate(2026, 3, 1); m = m.addMonths(1))
        expected << QDateTime(m.addMonths(1).addDays(-1), QTime(19, 0));
    // The newest of each of the eight weeks, the Sundays from 18 January 2026.
    for (QDate sunday(2026, 1, 18); sunday < QDate(2026, 2, 20); sunday = sunday.addDays(7))
        if (!expected.contains(QDateTime(sunday, QTime(19, 0))))
            expected << QDateTime(sunday, QTime(19, 0));
    // The newest of each of the last fourteen days.
    for (QDate d = today.addDays(-13); d <= today; d = d.addDays(1))
        if (!expected.contains(QDateTime(d, QTime(19, 0))))
            expected << QDateTime(d, QTime(19, 0));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keptTimes, expected);

    // Run every evening, the rule keeps the same set: what one day keeps, the next never wants
    // back.
    QList<QDateTime> folder;
    for (QDate d = first; d <= today; d = d.addDays(1)) {
        folder << QDateTime(d, QTime(13, 0)) << QDateTime(d, QTime(19, 0));
        const QList<bool> keep = Backups::keptOn(folder, d);
        QList<QDateTime> left;
        for (qsizetype i = 0; i < folder.size(); ++i)
            if (keep[i])
                left << folder[i];
        folder = left;
    }
    EXPECT_EQ(folder, expected);
}

TEST(Backups, ACopyDatedAfterTodayIsKept) {
    const QDate today(2026, 3, 5);
    EXPECT_EQ(Backups::keptOn({QDateTime(today.addDays(3), QTime(9, 0)),
                               QDateTime(today.addDays(2), QTime(9, 0))},
                              today),
              (QList<bool>{true, true}));
}

} // namespace
