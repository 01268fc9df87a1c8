// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/Erasure.h"
#include "store/Backups.h"

#include "practice/AppointmentDays.h"
#include "practice/PatientLists.h"
#include "practice/PriceList.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "support/LedgerRows.h"
#include "support/Printers.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Tests the backup and erasure tools, each against its own temporary database: how backup files
// are named and copied, how cards with a nonzero daf are removed together with their ledger and
// list rows, and how erasing everything empties cards, ledger rows and patient lists while
// settings and other tables stay. Results are read back with plain SQL through count, which
// returns the first column of the first row as a number.
qint64 count(Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params).toLongLong();
}

TEST(Erasure, BackupPathNamesDateAndTimeAndNeverOverwrites) {
    SKIP_ON_SERVER();
    TempDatabase t;
    // The seconds are dropped from the name, so 15:30:42 gives 1530.
    const QDateTime now(QDate(2026, 12, 13), QTime(15, 30, 42));
    const QString first = Backups::copyPath(t.path(), now);
    EXPECT_EQ(first, QDir(t.folder()).filePath("Corvella-2026-12-13-1530.mdb"));
    // Creating a file at the first name makes the same moment yield a name with -2 appended
    // instead of reusing it.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(Backups::copyPath(t.path(), now),
              QDir(t.folder()).filePath("Corvella-2026-12-13-1530-2.mdb"));
}

TEST(Erasure, BackupCopyOpensWithTheSameData) {
    SKIP_ON_SERVER();
    TempDatabase t;
    insertLedgerRow(t.db(), {.date = "01/02/2026", .patient = "1", .dovuto = "12.5"});
    const QString copy = QDir(t.folder()).filePath("copy.mdb");
    t.db().backupTo(copy);
    auto backup = Database::open(copy);
    // The copy is expected to hold two cards, and amounts are stored in ten-thousandths, so the
    // 12.5 written above reads back as 125000.
    EXPECT_EQ(count(*backup, "SELECT COUNT(*) FROM Pazienti"), 2);
    EXPECT_EQ(count(*backup, "SELECT Dovuto FROM Fatti"), 125000);
    EXPECT_THROW(t.db().backupTo(copy), StoreError) << "an existing file is never overwritten";
    // A destination folder that does not exist fails too, and no file is left behind there.
    EXPECT_THROW(t.db().backupTo(QDir(t.folder()).filePath("missing/copy.mdb")), StoreError);
    EXPECT_FALSE(QFile::exists(QDir(t.folder()).filePath("missing/copy.mdb")));
}

TEST(Erasure, IrregularCardsGoWithAllTheirRows) {
    TempDatabase t;
    Database& db = t.db();
    // Only cards 3 and 8, whose daf holds a nonzero amount, are expected to go. Null, empty, blank
    // and zero values, written with either a comma or a point, keep the card.
    const struct {
        qint64 id;
        QVariant daf;
        bool irregular;
    } cards[] = {{3, "€ 35,00", true}, {4, QVariant(), false}, {5, "", false},
                 {6, "€ 0,00", false}, {7, "€ 0.00", false},   {8, "-€ 5,00", true},
                 {9, "  ", false}};
    for (const auto& c : cards) {
        insertCard(db, c.id, QStringLiteral("CARD%1").arg(c.id), {"daf"}, {c.daf});
        insertLedgerRow(db,
                        {.date = "01/02/2026", .patient = QString::number(c.id), .dovuto = "1"});
        // Each card gets one ledger row and one list entry, so every surviving card must still
        // show exactly one of each.
        patientlists::write(db, c.id, patientlists::Kind::WorksToDo, {"16:  Otturazione"});
    }
    // Many rows for card 3 check that every row of an irregular card goes, not only some of them.
    for (int i = 0; i < 149; ++i)
        insertLedgerRow(db, {.date = "02/02/2026", .patient = "3", .pagato = "1"});
    // A withdrawal with no patient code belongs to no card and must survive the removal.
    insertLedgerRow(db, {.date = "02/02/2026", .withdraw = "50"});
    db.exec("UPDATE Setup SET intest1 = 'Studio', Disattiva = 1");
    // Read before the removal, so the last check shows that new ids still go past every id in use
    // before it.
    const qint64 highestCard = count(db, "SELECT MAX(ID) FROM Pazienti");

    // The call returns how many cards it removed.
    EXPECT_EQ(erasure::removeIrregularCards(db), 2);
    for (const auto& c : cards) {
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Pazienti WHERE ID = ?", {c.id}),
                  c.irregular ? 0 : 1)
            << c.id;
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatti WHERE CodicePaziente = ?",
                        {QString::number(c.id)}),
                  c.irregular ? 0 : 1)
            << c.id;
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM ElenchiPazienti WHERE IDPaziente = ?", {c.id}),
                  c.irregular ? 0 : 1)
            << c.id;
    }
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatti WHERE CodicePaziente IS NULL"), 1);
    EXPECT_EQ(db.scalar("SELECT intest1 FROM Setup").toString(), "Studio");
    // Cards 1 and 2, which the test did not add, are expected to be present and must stay.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Pazienti WHERE ID IN (1, 2)"), 2);
    EXPECT_GT(db.reserveId(*schema::table("Pazienti")), highestCard);
}

TEST(Erasure, EraseAllEmptiesCardsAndLedgerOnly) {
    TempDatabase t;
    Database& db = t.db();
    insertLedgerRow(db, {.date = "01/02/2026", .patient = "1", .dovuto = "1"});
    const qint64 lastRow = insertLedgerRow(db, {.date = "01/02/2026", .withdraw = "5"});
    // A setting, an accounting row, a memo list, an agenda day and a price list are set up, so the
    // checks below can show that only cards, ledger rows and patient lists are emptied.
    db.exec("UPDATE Setup SET intest1 = 'Studio', C24 = 1");
    db.exec("INSERT INTO \"Contabilità\" (Descrizione) VALUES ('x')");
    const qint64 agendaRows = count(db, "SELECT COUNT(*) FROM Agenda");
    patientlists::write(db, 1, patientlists::Kind::Memo, {"Richiamare"});
    agendadays::write(db, QDate(2026, 2, 2), {}, {"9:00"});
    pricelist::writeStored(db, {pricelist::makeEntry("Igiene", "60")});

    erasure::eraseAll(db);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Pazienti"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatti"), 0);
    EXPECT_EQ(db.scalar("SELECT intest1 || C24 FROM Setup").toString(), "Studio1");
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM \"Contabilità\""), 1);
    // Agenda is compared with its starting count rather than zero, since the test does not fill
    // it.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Agenda"), agendaRows);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM ElenchiPazienti"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM AgendaGiorni"), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Tariffario"), 1);
    // Erasing does not reset the id counters: new ledger and card ids still go past those used
    // before.
    EXPECT_GT(db.reserveId(*schema::table("Fatti")), lastRow);
    EXPECT_GT(db.reserveId(*schema::table("Pazienti")), 2);
}

} // namespace
