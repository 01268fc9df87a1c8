// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/ItalianFormats.h"
#include "practice/AppointmentDays.h"
#include "practice/PatientLists.h"
#include "practice/PriceList.h"
#include "practice/ProgramFiles.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "support/FolderFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDatabase.h"
#include "support/TestApp.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The first agenda day of the test files; the second day file is for the day after.
const QDate kDay(2026, 3, 5);

// The files of an older program's folder for the new practice's two cards (1 ESEMPIO, 2 PROVA):
// cp1252 text, a day file written by hand with bare items and LF ends.
void putProgramFiles(const QString& folder) {
    // The byte \xF2 is cp1252 text, and the opening test reads it back as "Rossi Niccolò". This
    // file uses CRLF ends, while the next one uses LF and bare items, so both forms are taken in.
    folderfiles::put(folder + "/Agd/" + fmt::longDate(kDay),
                     "\"Rossi Niccol\xF2\"\r\n\"\"\r\n\"09:30\"\r\n");
    folderfiles::put(folder + "/Agd/" + fmt::longDate(kDay.addDays(1)),
                     "Bianchi,Verdi\n\"10:00\"\n");
    // A list file's name joins a card's ID and surname; a suffix such as "Memo" gives the list
    // kind, as the read of card 2's Memo list checks.
    folderfiles::put(folder + "/Prv/1ESEMPIO", "\"16 Otturazione ( )\"\r\n\"Ablazione\"\r\n");
    folderfiles::put(folder + "/Prv/2PROVAMemo", "\"ricordare\"\r\n");
    // Price entries are built with makeEntry and written as Latin-1, matching the single-byte text
    // of the other files.
    folderfiles::put(folder + "/Tariffario",
                     "\"" + pricelist::makeEntry("Visita", "50").toLatin1() + "\"\r\n\"" +
                         pricelist::makeEntry("Estrazione", "120").toLatin1() + "\"\r\n");
}

// Keeps only the messages of the import at opening: a report starts with "Importati:" and a
// failure mentions "importare". Any other dialog the start shows is left out.
QStringList importMessages(TestApp& t) {
    QStringList found;
    for (const Dialogs::Message& message : t.dialogs().messages)
        if (message.text.startsWith("Importati:") || message.text.contains("importare"))
            found << message.text;
    return found;
}

// corvella --export-files writes the old files back: those imported as their bytes were.
TEST(ProgramFilesCommand, TheExportGivesBackTheImportedFilesByteForByte) {
    TempDatabase t;
    QTemporaryDir old;
    putProgramFiles(old.path());
    // The snapshot is taken before the import, so it serves both as the export's expected output
    // and as proof that the import left the folder untouched.
    const QMap<QString, QByteArray> before = folderfiles::under(old.path());
    const programfiles::ImportReport imported =
        programfiles::importFrom(t.db(), ProgramFolder(old.path()));
    ASSERT_TRUE(imported.problems.isEmpty()) << imported.summary().toStdString();

    QTemporaryDir out;
    // The target's parent folder does not exist yet, so the export has to create the whole path.
    const QString target = out.filePath("esportati/studio"); // made by the command
    const ProgramRun exported = runProgram({"--export-files", t.path(), target});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    // The comparison is on raw bytes, so encodings, quoting and line ends must all come back
    // exactly as they were.
    EXPECT_EQ(folderfiles::under(target), before);
    EXPECT_TRUE(exported.out.contains("scritti 2 giorni dell'agenda (Agd), 2 elenchi dei pazienti "
                                      "(Prv), 2 righe del tariffario (Tariffario)."))
        << exported.out.toStdString();
    EXPECT_EQ(folderfiles::under(old.path()), before);
}

TEST(ProgramFilesCommand, ExitStatusSaysWhatWasNotWritten) {
    TempDatabase t;
    QTemporaryDir old;
    putProgramFiles(old.path());
    programfiles::importFrom(t.db(), ProgramFolder(old.path()));
    QTemporaryDir out;

    // With no target folder given, the call is a usage error and exits with 2.
    EXPECT_EQ(runProgram({"--export-files", t.path()}).status, 2);
    // A database that does not exist exits with 1, and nothing is written to the output folder.
    EXPECT_EQ(runProgram({"--export-files", out.filePath("nessuno.mdb"), out.path()}).status, 1);
    EXPECT_FALSE(QFileInfo::exists(out.filePath("Agd")));

    // A plain file where the target folder should be makes creating the folder fail.
    folderfiles::put(out.filePath("un-file"), "non una cartella");
    ProgramRun exported = runProgram({"--export-files", t.path(), out.filePath("un-file")});
    EXPECT_EQ(exported.status, 1);
    EXPECT_TRUE(exported.err.contains("impossibile creare la cartella"))
        << exported.err.toStdString();

    // A list whose card is gone is named; everything else is written.
    t.db().exec("DELETE FROM Pazienti WHERE ID = 2");
    exported = runProgram({"--export-files", t.path(), out.path()});
    EXPECT_EQ(exported.status, 1);
    EXPECT_TRUE(exported.err.contains("Prv/2Memo: la scheda 2 non esiste più"))
        << exported.err.toStdString();
    EXPECT_EQ(folderfiles::under(out.path()).keys(),
              QStringList({"Agd/" + fmt::longDate(kDay), "Agd/" + fmt::longDate(kDay.addDays(1)),
                           "Prv/1ESEMPIO", "Tariffario"}));
}

// The first opening of the practice takes the program folder's files in and says so once; the
// files stay as they are.
TEST(ProgramFilesAtOpening, TheFolderIsTakenInOnceAndTheReportShownOnce) {
    QTemporaryDir folder;
    putProgramFiles(folder.path());
    // "1ROSSI" matches no card, because card 1's surname is ESEMPIO, so it is the one file listed
    // as not imported.
    folderfiles::put(folder.path() + "/Prv/1ROSSI", "\"del cognome vecchio\"\r\n");
    const QMap<QString, QByteArray> before = folderfiles::under(folder.path());
    {
        TestApp t(folder.path());
        t.startToMenu();
        EXPECT_EQ(importMessages(t),
                  QStringList{"Importati: 2 giorni dell'agenda, 2 elenchi dei pazienti, 2 righe "
                              "del tariffario\nFile non importati:\nPrv/1ROSSI: il nome non "
                              "corrisponde al codice e al cognome di nessuna scheda"});
        auto db = Database::open(t.databasePath());
        EXPECT_EQ(agendadays::read(*db, kDay).heldLines().value(0), "Rossi Niccolò");
        EXPECT_EQ(patientlists::read(*db, 2, patientlists::Kind::Memo).items,
                  QStringList{"ricordare"});
        t.app().closeAll();
    }
    // A second start on the same folder a day later shows no import message, because the first
    // import was recorded. The folder's files are still byte-identical.
    TestApp again(folder.path(), QDateTime(kDay.addDays(1), QTime(9, 0)));
    again.startToMenu();
    EXPECT_TRUE(importMessages(again).isEmpty()) << importMessages(again).join("\n").toStdString();
    EXPECT_EQ(folderfiles::under(folder.path()), before);
}

TEST(ProgramFilesAtOpening, AFailedImportIsToldAndThePracticeOpensAllTheSame) {
    QTemporaryDir folder;
    putProgramFiles(folder.path());
    {
        TestApp t(folder.path());
        auto db = Database::create(t.databasePath(), t.clock().today());
        // A trigger refuses every insert into Tariffario. The server engine needs a plpgsql
        // function for this, while the file engine uses RAISE(ABORT).
        if (testengine::onServer()) {
            db->exec("CREATE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN RAISE EXCEPTION 'scrittura rifiutata'; END $$");
            db->exec("CREATE TRIGGER refuse BEFORE INSERT ON \"Tariffario\" FOR EACH ROW "
                     "EXECUTE FUNCTION refuse_write()");
        } else {
            db->exec("CREATE TRIGGER refuse BEFORE INSERT ON Tariffario "
                     "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END");
        }
        // The menu opens even though the import failed.
        MainMenu& menu = t.startToMenu();
        EXPECT_TRUE(menu.isVisible());
        const QStringList told = importMessages(t);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(
            told[0].startsWith("Impossibile importare l'agenda, gli elenchi dei pazienti e il "
                               "tariffario dalla cartella del programma."))
            << told[0].toStdString();
        // Nothing of the import is kept, so the next opening tries again.
        EXPECT_FALSE(agendadays::read(*db, kDay).exists);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM FileImportati").toInt(), 0);
        // Once the trigger is gone, the next start on the same folder imports everything and shows
        // the usual report.
        db->exec(testengine::onServer() ? "DROP TRIGGER refuse ON \"Tariffario\""
                                        : "DROP TRIGGER refuse");
        t.app().closeAll();
    }
    TestApp again(folder.path(), QDateTime(kDay.addDays(1), QTime(9, 0)));
    again.startToMenu();
    EXPECT_EQ(importMessages(again),
              QStringList{"Importati: 2 giorni dell'agenda, 2 elenchi dei pazienti, 2 righe del "
                          "tariffario"});
}

} // namespace
