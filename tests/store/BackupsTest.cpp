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

// Tests backups of the practice database. One group makes a copy, changes the live database, then
// restores from the copy, from an older schema version, or from files that cannot be used. Another
// group checks Backups::keptOn, the rule deciding which dated copies survive, on a year of
// synthetic copies. The last group has writeInto copy into a second folder and has rotate prune
// it. Every file given to a restore is read before and after, so a restore must never write to its
// source. kCopied fixes the copy time, which becomes part of the file name.
const QDateTime kCopied(QDate(2026, 3, 5), QTime(10, 30));

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    // A folder or a missing path yields an empty array, so the before and after comparisons also
    // work for those cases.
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
    // Matches any name containing .restoring, the pattern the tests expect a restore's working
    // files to use, so an empty list means nothing was left behind.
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
    // kCopied, 5 March 2026 at 10:30, gives the name Corvella-2026-03-05-1030.mdb inside the
    // Backup folder.
    EXPECT_EQ(copy, QDir(t.folder()).filePath("Backup/Corvella-2026-03-05-1030.mdb"));
    const QByteArray copied = bytesOf(copy);

    db.exec("DELETE FROM Fatti");
    db.exec("DELETE FROM Pazienti WHERE ID = 3");
    db.exec("UPDATE Pazienti SET cognome = 'DOPO' WHERE ID = 1");
    const TableDef& cards = *schema::table("Pazienti");
    // Five ids are reserved after the copy was made; once restored, the next id must be last + 1,
    // so the counter keeps its highest value instead of the copy's.
    qint64 last = 0;
    for (int i = 0; i < 5; ++i)
        last = db.reserveId(cards);

    backups.restore(db, copy, kCopied.date());
    // ID 1 was set to DOPO after the copy, so reading the fixture's surname ESEMPIO shows the
    // restore replaced that change.
    EXPECT_EQ(surname(db, 1), "ESEMPIO");
    EXPECT_EQ(surname(db, 3), "COPIA");
    // The ledger row deleted after the copy returns with the stored amount 400000 for the row
    // added as 40.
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
        // makeFirstVersion rewrites the fresh database into the first schema version, so the
        // restore has to upgrade it.
        makeFirstVersion(*db);
    }
    // The inner block has destroyed the database handle, so the file is complete before its bytes
    // are recorded and restored.
    const QByteArray before = bytesOf(old);

    t.db().restoreFrom(old);
    // After restoring, user_version matches the current schema, and the compet value of 1 set in
    // the old copy reads back as incompet 0.
    EXPECT_EQ(t.db().scalar("PRAGMA user_version").toInt(), schema::kVersion);
    EXPECT_EQ(surname(t.db(), 1), "VECCHIO");
    EXPECT_EQ(t.db().scalar("SELECT incompet FROM Pazienti WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(bytesOf(old), before);
    // No .v1.bak is made beside the old copy, so any upgrade happens on the restored data, not on
    // the source.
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
        // With application_id set to 0 the file is a valid database that the restore must still
        // reject as foreign.
        other->exec("PRAGMA application_id=0");
        other->backupTo(foreign);
    }
    const QString newer = dir.filePath("nuovo.mdb");
    {
        auto other = Database::create(dir.filePath("recente.mdb"), QDate(2026, 3, 5));
        // One version above schema::kVersion must be refused as coming from a newer program.
        other->exec(QStringLiteral("PRAGMA user_version=%1").arg(schema::kVersion + 1));
        other->backupTo(newer);
    }
    const QString cut = dir.filePath("tagliato.mdb");
    const QByteArray whole = bytesOf(good);
    // Half of a valid copy keeps a valid header but loses pages, which must be reported as Corrupt
    // rather than NotADatabase.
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
        // After each failed restore the live database still holds the ATTUALE change and its two
        // patients.
        EXPECT_EQ(surname(db, 1), "ATTUALE") << c.what;
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Pazienti").toInt(), 2) << c.what;
        EXPECT_EQ(bytesOf(c.path), copyBefore) << c.what;
        EXPECT_TRUE(filesBeside(t.path()).isEmpty()) << c.what;
    }
}

} // namespace

namespace {

Backups::Copy closing(const QDateTime& made) {
    // Only the time and the occasion matter to keptOn here; the other fields are left empty, zero
    // or false.
    return {{}, made, 0, false, Backups::Occasion::Usual};
}

Backups::Copy beforeUpgrade(const QDateTime& made) {
    return {{}, made, 0, false, Backups::Occasion::BeforeUpgrade};
}

QList<QDateTime> keptOf(const QList<Backups::Copy>& copies, const QDate& today) {
    // keptOn returns one flag per copy, in the order given, and the times of those flagged true
    // are collected.
    const QList<bool> kept = Backups::keptOn(copies, today);
    QList<QDateTime> times;
    for (qsizetype i = 0; i < copies.size(); ++i)
        if (kept[i])
            times << copies[i].made;
    return times;
}

// A copy at every closing of a year, at 13:00 and 19:00, and one before each of three upgrades:
// on the last day, which are kept.
TEST(Backups, OverAYearOfClosingsTheNewestOfEachDayWeekAndMonthAreKept) {
    const QDate first(2025, 3, 6);
    const QDate today(2026, 3, 5); // a Thursday
    // Upgrades: one 365 days back (gone), one eleven months back, one last week; each at
    // 08:00, before the day's closings.
    const QList<QDate> upgrades = {first.addDays(-1), QDate(2025, 4, 10), QDate(2026, 2, 26)};
    QList<Backups::Copy> made;
    // Starts one day before first, on 5 March 2025, so the first upgrade copy exists exactly 365
    // days before today with no closings beside it, and the rule has to drop it.
    for (QDate d = first.addDays(-1); d <= today; d = d.addDays(1)) {
        if (upgrades.contains(d))
            made << beforeUpgrade(QDateTime(d, QTime(8, 0)));
        if (d >= first)
            made << closing(QDateTime(d, QTime(13, 0))) << closing(QDateTime(d, QTime(19, 0)));
    }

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
    // The copies made before an upgrade less than a year ago, though no rule of days, weeks or
    // months wants them: they are never the newest of their day.
    expected << QDateTime(QDate(2025, 4, 10), QTime(8, 0))
             << QDateTime(QDate(2026, 2, 26), QTime(8, 0));
    // Both lists are sorted because the expected times were added rule by rule and not in time
    // order.
    std::sort(expected.begin(), expected.end());
    QList<QDateTime> kept = keptOf(made, today);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, expected);

    // Run every evening, the rule keeps the same set: what one day keeps, the next never wants
    // back.
    QList<Backups::Copy> folder;
    // Each copy is added and the rule runs on that copy's date, as rotation would at every
    // closing; matching the one-shot result shows a copy dropped on one day is never wanted back
    // later.
    for (const Backups::Copy& copy : made) {
        folder << copy;
        const QList<bool> keep = Backups::keptOn(folder, copy.made.date());
        QList<Backups::Copy> left;
        for (qsizetype i = 0; i < folder.size(); ++i)
            if (keep[i])
                left << folder[i];
        folder = left;
    }
    QList<QDateTime> left;
    for (const Backups::Copy& copy : folder)
        left << copy.made;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
}

TEST(Backups, ACopyDatedAfterTodayIsKept) {
    const QDate today(2026, 3, 5);
    // Both copies are two and three days after today, and both are kept whatever their number or
    // age.
    EXPECT_EQ(Backups::keptOn({closing(QDateTime(today.addDays(3), QTime(9, 0))),
                               closing(QDateTime(today.addDays(2), QTime(9, 0)))},
                              today),
              (QList<bool>{true, true}));
}

QStringList namesIn(const QString& folder) {
    // Hidden files are listed too, so a leftover working file starting with a dot would show up;
    // names are sorted so lists compare directly.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A copy is written into the second folder as into the Backup folder, and the keeping rule
// applies in both, never to files the program did not name.
TEST(Backups, TheSecondFolderGetsEveryCopyAndKeepsThemByTheSameRule) {
    SKIP_ON_SERVER();
    TempDatabase t;
    Database& db = t.db();
    const Backups backups{ProgramFolder(t.folder())};
    const QString second = QDir(t.folder()).filePath("chiavetta");
    ASSERT_TRUE(QDir().mkpath(second));
    // The strays come close to the copy names, with another middle word, an extra suffix or month
    // 13, so pruning must match the exact pattern and a real date.
    const QStringList strays = {"Corvella-appunti.mdb", "Corvella-2026-03-05-1030.mdb.bak",
                                "lettera.odt", "Corvella-2026-13-01-1030.mdb"};
    for (const QString& name : strays)
        writeBytes(QDir(second).filePath(name), "non una copia");

    // Three days of closings, two a day, and the copy made before an upgrade on the first.
    QStringList written;
    for (int day = 0; day < 3; ++day) {
        const QDate date = kCopied.date().addDays(day);
        for (const QTime& time : {QTime(13, 0), QTime(19, 0)}) {
            // Only the first copy, day 0 at 13:00, counts as made before an upgrade; it gets the
            // aggiornamento name and is kept though a 19:00 copy follows that day.
            const Backups::Occasion occasion = day == 0 && time.hour() == 13
                                                   ? Backups::Occasion::BeforeUpgrade
                                                   : Backups::Occasion::Usual;
            const QString copy = backups.make(db, QDateTime(date, time), {}, occasion);
            // rotate prunes the Backup folder on each copy's date, and writeInto is given the same
            // date, so the second folder is pruned by the same rule.
            backups.rotate(date);
            written << QFileInfo(Backups::writeInto(second, copy, date)).fileName();
            EXPECT_EQ(bytesOf(QDir(second).filePath(written.last())), bytesOf(copy));
        }
    }
    EXPECT_EQ(written.first(), "Corvella-aggiornamento-2026-03-05-1300.mdb");
    // Of six copies, the 13:00 closings are dropped and the newest of each day plus the upgrade
    // copy remain; by name, digits sort before the letter a.
    const QStringList kept = {"Corvella-2026-03-05-1900.mdb", "Corvella-2026-03-06-1900.mdb",
                              "Corvella-2026-03-07-1900.mdb",
                              "Corvella-aggiornamento-2026-03-05-1300.mdb"};
    EXPECT_EQ(namesIn(backups.folderPath()), kept);
    QStringList expected = kept + strays;
    expected.sort();
    EXPECT_EQ(namesIn(second), expected) << "only the program's copies are ever removed";
}

TEST(Backups, ASecondFolderThatCannotTakeTheCopyIsToldAndLeftAsItWas) {
    SKIP_ON_SERVER();
    TempDatabase t;
    const Backups backups{ProgramFolder(t.folder())};
    const QString copy = backups.make(t.db(), kCopied);
    const QString missing = QDir(t.folder()).filePath("chiavetta-scollegata");
    const QString plainFile = QDir(t.folder()).filePath("un-file");
    writeBytes(plainFile, "x");

    const struct {
        const char* what;
        QString folder;
        const char* told;
    } cases[] = {
        {"a folder that is missing", missing, "non esiste o non è raggiungibile"},
        {"no folder named", QString(), "non esiste o non è raggiungibile"},
        {"a file instead of a folder", plainFile, "non esiste o non è raggiungibile"},
    };
    for (const auto& c : cases) {
        try {
            // A missing folder, an empty path and a plain file all fail with CannotCreate and the
            // same message.
            Backups::writeInto(c.folder, copy, kCopied.date());
            ADD_FAILURE() << c.what << " took the copy";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.code(), StoreErrorCode::CannotCreate) << c.what;
            EXPECT_TRUE(error.detail().contains(QString::fromUtf8(c.told)))
                << c.what << ": " << error.detail().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a missing folder is never made";
}

// A copy cut short by a stop halfway lies under a name no copy has, and the next copy replaces it.
TEST(Backups, AHalfWrittenCopyNeverCarriesACopysName) {
    SKIP_ON_SERVER();
    TempDatabase t;
    const Backups backups{ProgramFolder(t.folder())};
    const QString second = QDir(t.folder()).filePath("rete");
    ASSERT_TRUE(QDir().mkpath(second));
    const QString copy = backups.make(t.db(), kCopied);
    // A partial write under the working name .Corvella.in-corso, first 100 bytes only, must be
    // gone once the next full copy is written.
    writeBytes(QDir(second).filePath(".Corvella.in-corso"), bytesOf(copy).left(100));
    Backups::writeInto(second, copy, kCopied.date());
    EXPECT_EQ(namesIn(second), QStringList{"Corvella-2026-03-05-1030.mdb"});
}

} // namespace
