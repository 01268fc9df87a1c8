// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/CsvFile.h"
#include "store/Database.h"
#include "support/FolderFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Number of patient cards in the practice database.
qint64 cards(Database& db) {
    return db.scalar("SELECT COUNT(*) FROM Pazienti").toLongLong();
}

// corvella --import-patients: the dry run stores nothing, the import stores the new cards once.
TEST(ImportPatientsCommand, DryRunThenImportThenNothingNew) {
    // The temporary practice already holds two cards, as the count after the dry run confirms.
    TempDatabase t;
    const QString file = t.folder() + "/pazienti.csv";
    // Windows-1252, as an older spreadsheet saves it.
    folderfiles::put(file, "Cognome;Nome;Citt\xE0\r\nNicol\xF2;Ada;Forl\xEC\r\n;Ugo;Roma\r\n");
    const QString practice = t.path();

    // The dry run reports the detected separator and encoding, how each column maps, a decision
    // for each row, and the totals.
    const ProgramRun dry = runProgram({"--import-patients", practice, file, "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains("separate da punto e virgola, Windows-1252"))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("colonna 3 \"Città\": Città"));
    EXPECT_TRUE(dry.out.contains("Riga 2 (Nicolò Ada): nuova scheda"));
    EXPECT_TRUE(dry.out.contains("Riga 3 (Ugo): scartata: manca il cognome"));
    EXPECT_TRUE(dry.out.contains("Da importare: 1 pazienti, 0 già presenti, 1 scartati"));
    // Still the two starting cards.
    EXPECT_EQ(cards(t.db()), 2);

    // The real import adds the one new card. The "Città" column ends up in Indirizzo, as the query
    // below checks.
    const ProgramRun done = runProgram({"--import-patients", practice, file});
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_TRUE(done.out.contains("Importati: 1 pazienti, 0 già presenti, 1 scartati"));
    EXPECT_EQ(
        t.db().scalar("SELECT Indirizzo FROM Pazienti WHERE cognome = ?", {"Nicolò"}).toString(),
        "Forlì");
    // Importing the same file again finds the card already present and adds nothing, so the count
    // stays at 2 + 1.
    const ProgramRun again = runProgram({"--import-patients", practice, file});
    EXPECT_TRUE(again.out.contains("Importati: 0 pazienti, 1 già presenti, 1 scartati"));
    EXPECT_EQ(cards(t.db()), 3);

    // A missing file argument gives status 2. An empty file gives status 1 with its message on
    // standard error.
    EXPECT_EQ(runProgram({"--import-patients", practice}).status, 2);
    folderfiles::put(file, "");
    const ProgramRun empty = runProgram({"--import-patients", practice, file});
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains("Il file è vuoto.")) << empty.err.toStdString();
}

// corvella --export-csv: the cards for the accountant, read back; a wrong use is refused.
TEST(ExportCsvCommand, WritesTheFileForTheAccountant) {
    TempDatabase t;
    const QString file = t.folder() + "/schede.csv";
    // "schede" exports every patient card for the given period and reports two rows.
    const ProgramRun done =
        runProgram({"--export-csv", t.path(), "schede", "01/01/2026", "31/12/2026", file});
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_TRUE(done.out.contains("Schede dei pazienti (tutte), 2 righe"))
        << done.out.toStdString();
    // The written file is read back with the program's own CSV reader, which must yield the same
    // two rows.
    const csv::ReadResult read = csv::readFile(file);
    ASSERT_TRUE(read.table);
    EXPECT_EQ(read.table->rows.size(), 2);
    // An unknown kind ("tutto") is refused with status 2.
    EXPECT_EQ(
        runProgram({"--export-csv", t.path(), "tutto", "01/01/2026", "31/12/2026", file}).status,
        2);
    // A reversed period is also refused with status 2.
    EXPECT_EQ(
        runProgram({"--export-csv", t.path(), "fatture", "31/12/2026", "01/01/2026", file}).status,
        2);
}

} // namespace
