// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/ProgramFiles.h"

#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "practice/AppointmentDays.h"
#include "practice/PatientLists.h"
#include "practice/PriceList.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "support/FolderFiles.h"
#include "support/Printers.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test here uses this one fixed day, so day file names and stored days line up across reads
// and writes.
const QDate kDay(2026, 3, 5);

// Builds a full day page of schema::kDayLines empty lines, then sets each listed index to its
// text. Each index must be below kDayLines.
QStringList pageOf(std::initializer_list<std::pair<int, const char*>> lines) {
    QStringList page(schema::kDayLines);
    for (const auto& [index, text] : lines)
        page[index] = QString::fromUtf8(text);
    return page;
}

// Recreates a version-4 practice: a current database loses every program-file table and Setup's
// TariffarioOriginale column, gets a Setup value, and is marked version 4. Reopening must raise
// the mark to kVersion. It must rebuild each table with exactly its defined column count and keep
// Setup data. Off a server engine, it must also leave a ".v4.bak" copy.
TEST(ProgramFiles, AFourthVersionPracticeGetsTheNewTables) {
    QTemporaryDir dir;
    const QString location = testengine::newLocation(dir.path());
    {
        // The enclosing block lets `older` go out of scope before Database::open reopens the same
        // location.
        auto older = Database::create(location, kDay);
        for (const QString& table : schema::programFileTables())
            older->exec(QStringLiteral("DROP TABLE %1").arg(schema::quoted(table)));
        older->exec("ALTER TABLE Setup DROP COLUMN TariffarioOriginale");
        older->exec("UPDATE Setup SET numeroprogr = '42'");
        older->connection().setVersionMark(schema::kApplicationId, 4);
    }
    auto db = Database::open(location);
    EXPECT_EQ(db->connection().versionMark().second, schema::kVersion);
    if (!testengine::onServer()) {
        EXPECT_TRUE(QFileInfo::exists(location + ".v4.bak"));
    }
    for (const QString& name : schema::programFileTables()) {
        const TableDef& table = *schema::table(name);
        EXPECT_EQ(db->connection().columnsOf(name).size(), table.columns.size())
            << name.toStdString();
    }
    EXPECT_EQ(db->scalar("SELECT numeroprogr FROM Setup").toString(), "42");
    // The unique day index is there: a day has one row.
    agendadays::write(*db, kDay, QStringList(schema::kDayLines), pageOf({{0, "Rossi"}}));
    EXPECT_THROW(
        db->exec("INSERT INTO AgendaGiorni (Giorno) VALUES (?)", {fmt::dayNumberText(kDay)}),
        StoreError);
}

// Two workstations show the same page and each types into it; the second writes after the first.
TEST(ProgramFiles, TwoWorkstationsKeepEditsOfDifferentLinesOfADay) {
    // Both workstations start from this shown page. write compares each typed line with the shown
    // one, so only lines a workstation changed count as its edits.
    const QStringList shown = pageOf({{0, "09:00"}, {1, "09:15"}});
    const struct {
        const char* road;
        QStringList first;  // typed on the first workstation
        QStringList second; // typed on the second
        QStringList stored; // the day afterwards
        // Column names of the second write's refused lines. Index 2 is reported as "Riga3", so
        // names count lines from one.
        QStringList refused;
    } cases[] = {
        {"different lines",
         pageOf({{0, "09:00"}, {1, "09:15"}, {2, "Rossi"}}),
         pageOf({{0, "09:00"}, {1, "09:15"}, {3, "Bianchi"}}),
         pageOf({{0, "09:00"}, {1, "09:15"}, {2, "Rossi"}, {3, "Bianchi"}}),
         {}},
        {"the same line",
         pageOf({{0, "09:00"}, {1, "09:15"}, {2, "Rossi"}}),
         pageOf({{0, "09:00"}, {1, "09:15"}, {2, "Bianchi"}}),
         pageOf({{0, "09:00"}, {1, "09:15"}, {2, "Rossi"}}),
         {"Riga3"}},
        {"a template time changed on one",
         pageOf({{0, "08:45"}, {1, "09:15"}}),
         pageOf({{0, "09:00"}, {1, "09:30"}}),
         pageOf({{0, "08:45"}, {1, "09:30"}}),
         {}},
        {"the same text typed on both",
         pageOf({{0, "09:00"}, {1, "09:15"}, {5, "Verdi"}}),
         pageOf({{0, "09:00"}, {1, "09:15"}, {5, "Verdi"}}),
         pageOf({{0, "09:00"}, {1, "09:15"}, {5, "Verdi"}}),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        TempDatabase t;
        // The first write always succeeds, because the stored day still matches what was shown.
        EXPECT_TRUE(agendadays::write(t.db(), kDay, shown, c.first).refused.isEmpty());
        const agendadays::WriteResult second = agendadays::write(t.db(), kDay, shown, c.second);
        QStringList refused;
        for (const RefusedEdit& edit : second.refused)
            refused << edit.column;
        EXPECT_EQ(refused, c.refused);
        // The write result carries the day as stored afterwards. It must match a fresh read, so
        // nothing the merge kept is lost on the way to the store.
        EXPECT_EQ(second.stored.page({}), c.stored);
        const agendadays::StoredDay day = agendadays::read(t.db(), kDay);
        EXPECT_EQ(day.page({}), c.stored);
        // A written day holds its whole page, as a day file did.
        EXPECT_EQ(day.heldLines().size(), schema::kDayLines);
    }
}

// ImportedDays::insert stores only the given lines, plus the raw file bytes as `original`. When
// such a day is written, it is stored as a whole page and the bytes are dropped.
TEST(ProgramFiles, ADayHoldsOnlyTheLinesItWasGivenAndDropsItsFileWhenWritten) {
    TempDatabase t;
    Database& db = t.db();
    EXPECT_FALSE(agendadays::read(db, kDay).exists);
    const QByteArray file = "\"Rossi\"\r\n\"\"\r\n";
    // The bytes passed are the day file these two lines came from.
    agendadays::ImportedDays(db).insert(kDay, {"Rossi", ""}, file);
    agendadays::StoredDay day = agendadays::read(db, kDay);
    EXPECT_EQ(day.heldLines(), QStringList({"Rossi", ""}));
    // Past the lines it holds, the template shows.
    EXPECT_EQ(day.page(pageOf({{1, "09:15"}, {2, "09:30"}})).mid(0, 3),
              QStringList({"Rossi", "", "09:30"}));
    EXPECT_EQ(day.original, file);
    EXPECT_FALSE(day.damaged());
    // Writing from the page as read clears `original`, so that day no longer keeps its file bytes.
    agendadays::write(db, kDay, day.page({}), pageOf({{0, "Rossi"}, {4, "Bianchi"}}));
    day = agendadays::read(db, kDay);
    EXPECT_FALSE(day.original);
    EXPECT_EQ(day.lines[4], "Bianchi");
    // The other day is untouched.
    EXPECT_FALSE(agendadays::read(db, kDay.addDays(1)).exists);
}

// backupTo copies the whole store, including day pages, patient lists and price list. Changing all
// three afterwards and calling restoreFrom must return each to its copied state. The test is
// skipped on a server engine.
TEST(ProgramFiles, ARestoredCopyBringsBackItsAppointmentBookListsAndPriceList) {
    SKIP_ON_SERVER();
    TempDatabase t;
    Database& db = t.db();
    const QStringList empty(schema::kDayLines);
    agendadays::write(db, kDay, empty, pageOf({{2, "Rossi"}}));
    patientlists::write(db, 1, patientlists::Kind::WorksToDo, {"Otturazione"});
    pricelist::writeStored(db, {pricelist::makeEntry("Visita", "50")});
    const QString copy = t.folder() + "/copia.mdb";
    db.backupTo(copy);
    agendadays::write(db, kDay, agendadays::read(db, kDay).page({}), pageOf({{2, "Bianchi"}}));
    patientlists::write(db, 1, patientlists::Kind::WorksToDo, {});
    pricelist::writeStored(db, {});
    db.restoreFrom(copy);
    EXPECT_EQ(agendadays::read(db, kDay).lines[2], "Rossi");
    EXPECT_EQ(patientlists::read(db, 1, patientlists::Kind::WorksToDo).items,
              QStringList{"Otturazione"});
    EXPECT_EQ(pricelist::readStored(db).size(), 1);
}

// A list is keyed by card ID and Kind, and write replaces it whole. One empty item reads back as
// one item, not as no list. Each CR and LF becomes a space, so "\r\n" gives two spaces, and double
// quotes become single quotes.
TEST(ProgramFiles, PatientListsAreReadAndWrittenWholeByCardAndKind) {
    TempDatabase t;
    Database& db = t.db();
    using patientlists::Kind;
    const struct {
        const char* road;
        QStringList written;
        QStringList read;
    } cases[] = {
        {"empty", {}, {}},
        {"one empty item", {""}, {""}},
        {"items in order",
         {"16 Otturazione ( )", "Ablazione, con lucidatura", ""},
         {"16 Otturazione ( )", "Ablazione, con lucidatura", ""}},
        {"what the file format cannot carry",
         {"due\r\nrighe", "\"virgolette\""},
         {"due  righe", "'virgolette'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        patientlists::write(db, 1, Kind::WorksToDo, c.written);
        EXPECT_EQ(patientlists::read(db, 1, Kind::WorksToDo).items, c.read);
    }
    patientlists::write(db, 1, Kind::Memo, {"memo"});
    EXPECT_EQ(patientlists::read(db, 1, Kind::Memo).items, QStringList{"memo"});
    // Card 2 has no memo written, so its list reports not existing rather than an empty list.
    EXPECT_FALSE(patientlists::read(db, 2, Kind::Memo).exists);

    // Another workstation changed the list since it was read: nothing is written.
    const QStringList asRead = patientlists::read(db, 1, Kind::Memo).items;
    patientlists::write(db, 1, Kind::Memo, {"altrove"}, asRead);
    try {
        patientlists::write(db, 1, Kind::Memo, {"qui"}, asRead);
        ADD_FAILURE() << "not refused";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.code(), StoreErrorCode::ChangedElsewhere);
        ASSERT_EQ(error.refused().size(), 1);
        EXPECT_EQ(error.refused()[0].value, "qui");
    }
    EXPECT_EQ(patientlists::read(db, 1, Kind::Memo).items, QStringList{"altrove"});
}

// Entries are stored by Posizione from 1 in list order. Descrizione gets " ( )" appended, with
// double quotes turned single, and Importo keeps the fee text, so "80.5" stays "80.5". An entry
// with no fee is stored too.
TEST(ProgramFiles, ThePriceListIsStoredInOrderWithDescriptionAndFee) {
    TempDatabase t;
    Database& db = t.db();
    const QStringList entries{pricelist::makeEntry("Visita", "50"),
                              pricelist::makeEntry("Ablazione \"completa\"", "80.5"),
                              pricelist::makeEntry("Senza prezzo", "")};
    pricelist::writeStored(db, entries);
    const QStringList stored = pricelist::readStored(db);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0], entries[0]);
    EXPECT_EQ(pricelist::description(stored[1]), "Ablazione 'completa' ( )");
    EXPECT_EQ(pricelist::pickedFee(stored[1]), "80.5");
    EXPECT_EQ(db.scalar("SELECT Importo FROM Tariffario WHERE Posizione = 2").toString(), "80.5");
    EXPECT_EQ(db.scalar("SELECT Descrizione FROM Tariffario WHERE Posizione = 1").toString(),
              "Visita ( )");

    // writeStored also accepts the list last read. After the one-entry write, `stored` is stale,
    // so clearing with it throws and the single entry stays.
    pricelist::writeStored(db, {entries[0]}, stored);
    EXPECT_THROW(pricelist::writeStored(db, {}, stored), StoreError);
    EXPECT_EQ(pricelist::readStored(db), QStringList{entries[0]});
}

// A program folder as an older program left it: cp1252 text, a day file written by hand with
// bare items and LF ends, an empty day file, a list under a card's old surname, one of no card.
class ProgramFolderImport : public ::testing::Test {
protected:
    // Day files are named by fmt::longDate. The fixture also holds a non-day name and a name whose
    // weekday does not fit its date. List files are named card ID plus surname, with "Memo" for
    // memos. `m_before` snapshots every file's bytes, so tests can prove the folder is only read.
    void SetUp() override {
        const QString agd = m_folder.path() + "/Agd/";
        folderfiles::put(agd + fmt::longDate(kDay),
                         "\"Rossi Niccol\xF2\"\r\n\"\"\r\n\"09:30\"\r\n");
        folderfiles::put(agd + fmt::longDate(kDay.addDays(1)), "Bianchi,Verdi\n\"10:00\"\n");
        folderfiles::put(agd + fmt::longDate(kDay.addDays(2)), "");
        folderfiles::put(agd + "appunti.txt", "\"non una giornata\"\r\n");
        folderfiles::put(agd + "giovedì 6 marzo  2026", "\"giorno sbagliato\"\r\n");
        const QString prv = m_folder.path() + "/Prv/";
        folderfiles::put(prv + "1ESEMPIO", "\"16 Otturazione ( )\"\r\n\"Ablazione\"\r\n");
        folderfiles::put(prv + "2PROVAMemo", "\"ricordare\"\r\n");
        folderfiles::put(prv + "1ROSSI", "\"del cognome vecchio\"\r\n");
        folderfiles::put(prv + "99NESSUNO", "\"di nessuno\"\r\n");
        folderfiles::put(m_folder.path() + "/Tariffario",
                         "\"" + pricelist::makeEntry("Visita", "50").toLatin1() + "\"\r\n\"" +
                             pricelist::makeEntry("Estrazione", "120").toLatin1() + "\"\r\n");
        // Keys are paths relative to the folder, the same form used to name problem files.
        m_before = folderfiles::under(m_folder.path());
    }

    QTemporaryDir m_folder;
    QMap<QString, QByteArray> m_before;
};

// Only the two dated day files with content are counted. The empty day file is neither imported
// nor a problem, and the hand-written "Bianchi,Verdi" line splits at the comma into two items.
// Problems are listed by relative path in the order shown: the non-day name, the wrong weekday,
// the list under an old surname, and the list of no card.
TEST_F(ProgramFolderImport, TakesTheFilesInOnceAndNamesThoseItCouldNot) {
    TempDatabase t;
    Database& db = t.db();
    const ProgramFolder folder(m_folder.path());
    ASSERT_TRUE(programfiles::hasFiles(folder));

    const programfiles::ImportReport report = programfiles::importFrom(db, folder);
    EXPECT_EQ(report.days, 2);
    EXPECT_EQ(report.lists, 2);
    EXPECT_EQ(report.priceLines, 2);
    QStringList named;
    for (const programfiles::Problem& problem : report.problems)
        named << problem.file;
    EXPECT_EQ(named, QStringList({"Agd/appunti.txt", "Agd/giovedì 6 marzo  2026", "Prv/1ROSSI",
                                  "Prv/99NESSUNO"}));
    EXPECT_TRUE(report.summary().startsWith(
        "Importati: 2 giorni dell'agenda, 2 elenchi dei pazienti, 2 righe del tariffario\n"));
    EXPECT_EQ(folderfiles::under(m_folder.path()), m_before) << "the files are only read";

    // Read as the screens read the files.
    EXPECT_EQ(agendadays::read(db, kDay).heldLines(), QStringList({"Rossi Niccolò", "", "09:30"}));
    EXPECT_EQ(agendadays::read(db, kDay.addDays(1)).heldLines(),
              QStringList({"Bianchi", "Verdi", "10:00"}));
    EXPECT_FALSE(agendadays::read(db, kDay.addDays(2)).exists);
    EXPECT_EQ(patientlists::read(db, 1, patientlists::Kind::WorksToDo).items,
              QStringList({"16 Otturazione ( )", "Ablazione"}));
    EXPECT_EQ(patientlists::read(db, 2, patientlists::Kind::Memo).items, QStringList{"ricordare"});
    EXPECT_EQ(pricelist::description(pricelist::readStored(db).value(1)), "Estrazione ( )");

    // A second import does nothing and says nothing.
    const programfiles::ImportReport again = programfiles::importFrom(db, folder);
    EXPECT_FALSE(again.broughtIn());
    EXPECT_TRUE(again.problems.isEmpty()) << again.summary().toStdString();
}

// A day already stored with other lines is reported as a problem and the stored day stays. A
// byte-identical copy of a stored day is neither counted nor reported. Only the new day seven days
// on is brought in, so `days` is 1.
TEST_F(ProgramFolderImport, AnotherWorkstationsFilesFillOnlyWhatTheStoreLacks) {
    TempDatabase t;
    Database& db = t.db();
    programfiles::importFrom(db, ProgramFolder(m_folder.path()));

    QTemporaryDir other;
    folderfiles::put(other.path() + "/Agd/" + fmt::longDate(kDay), "\"Altro paziente\"\r\n");
    folderfiles::put(other.path() + "/Agd/" + fmt::longDate(kDay.addDays(7)), "\"Nuovo\"\r\n");
    folderfiles::put(
        other.path() + "/Agd/" + fmt::longDate(kDay.addDays(1)),
        folderfiles::bytesOf(m_folder.path() + "/Agd/" + fmt::longDate(kDay.addDays(1))));
    const programfiles::ImportReport report =
        programfiles::importFrom(db, ProgramFolder(other.path()));
    EXPECT_EQ(report.days, 1);
    ASSERT_EQ(report.problems.size(), 1);
    EXPECT_EQ(report.problems[0].file, "Agd/" + fmt::longDate(kDay));
    EXPECT_EQ(agendadays::read(db, kDay).heldLines().value(0), "Rossi Niccolò");
    EXPECT_EQ(agendadays::read(db, kDay.addDays(7)).heldLines(), QStringList{"Nuovo"});
}

// Imported items are written back with the file bytes they came from, so the hand-written LF file
// and the cp1252 file come back unchanged. Files not taken, and the empty day, are not written.
TEST_F(ProgramFolderImport, TheExportWritesTheOldFilesBackByteForByte) {
    TempDatabase t;
    Database& db = t.db();
    programfiles::importFrom(db, ProgramFolder(m_folder.path()));

    QTemporaryDir out;
    programfiles::ExportReport report = programfiles::exportTo(db, ProgramFolder(out.path()));
    EXPECT_TRUE(report.problems.isEmpty());
    EXPECT_EQ(report.days, 2);
    EXPECT_EQ(report.lists, 2);
    EXPECT_EQ(report.priceLines, 2);
    QMap<QString, QByteArray> expected = m_before;
    for (const char* notTaken :
         {"Agd/appunti.txt", "Agd/giovedì 6 marzo  2026", "Prv/1ROSSI", "Prv/99NESSUNO"})
        expected.remove(QString::fromUtf8(notTaken));
    expected.remove("Agd/" + fmt::longDate(kDay.addDays(2))); // empty: nothing to carry
    EXPECT_EQ(folderfiles::under(out.path()), expected);

    // Written since: the old format, the whole page; a list follows its card's surname.
    const agendadays::StoredDay day = agendadays::read(db, kDay.addDays(1));
    QStringList typed = day.page({});
    typed[5] = "Neri";
    agendadays::write(db, kDay.addDays(1), day.page({}), typed);
    db.exec("UPDATE Pazienti SET cognome = 'ESEMPI' WHERE ID = 1");
    QTemporaryDir again;
    report = programfiles::exportTo(db, ProgramFolder(again.path()));
    EXPECT_EQ(folderfiles::bytesOf(again.path() + "/Agd/" + fmt::longDate(kDay.addDays(1))),
              quotedfile::format(typed));
    EXPECT_EQ(folderfiles::bytesOf(again.path() + "/Prv/1ESEMPI"), m_before.value("Prv/1ESEMPIO"));
}

// Every opening lists the folder; a file is read again only when its size or time changed.
TEST_F(ProgramFolderImport, LaterOpeningsReadOnlyTheFilesThatChanged) {
    TempDatabase t;
    Database& db = t.db();
    const ProgramFolder folder(m_folder.path());
    programfiles::importFrom(db, folder);
    // Counts the rows that record files already seen.
    const auto recorded = [&] { return db.scalar("SELECT COUNT(*) FROM FileImportati").toInt(); };
    const int rows = recorded();

    // Same size and time: not read, so a change that keeps both goes unseen.
    const QString day = m_folder.path() + "/Agd/" + fmt::longDate(kDay);
    const QDateTime time = QFileInfo(day).lastModified();
    QByteArray bytes = folderfiles::bytesOf(day);
    bytes.replace("Rossi", "Verdi");
    folderfiles::put(day, bytes);
    QFile file(day);
    // The file is opened before setFileTime, which acts on an open device. Append mode leaves the
    // bytes alone.
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();
    programfiles::ImportReport report = programfiles::importFrom(db, folder);
    EXPECT_FALSE(report.broughtIn());
    EXPECT_TRUE(report.problems.isEmpty()) << report.summary().toStdString();
    EXPECT_EQ(recorded(), rows);

    // Touched, same bytes: read once, known, its new time recorded.
    const QString list = m_folder.path() + "/Prv/2PROVAMemo";
    QFile touched(list);
    ASSERT_TRUE(touched.open(QIODevice::Append));
    ASSERT_TRUE(touched.setFileTime(time.addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    report = programfiles::importFrom(db, folder);
    EXPECT_FALSE(report.broughtIn());
    EXPECT_TRUE(report.problems.isEmpty()) << report.summary().toStdString();
    // Reading the touched file adds one record row for its new time. Importing again reads
    // nothing, so the count stays.
    EXPECT_EQ(recorded(), rows + 1);
    programfiles::importFrom(db, folder);
    EXPECT_EQ(recorded(), rows + 1);

    // Other bytes of another size: looked at, and the store's list stays.
    folderfiles::put(m_folder.path() + "/Prv/1ESEMPIO", "\"Otturazione\"\r\n");
    report = programfiles::importFrom(db, folder);
    ASSERT_EQ(report.problems.size(), 1);
    EXPECT_EQ(report.problems[0].file, "Prv/1ESEMPIO");
    EXPECT_EQ(patientlists::read(db, 1, patientlists::Kind::WorksToDo).items,
              QStringList({"16 Otturazione ( )", "Ablazione"}));
    EXPECT_TRUE(programfiles::importFrom(db, folder).problems.isEmpty());
}

// dayFileDate accepts only the exact form: lower-case weekday and month, a day without a leading
// zero, and two spaces before the year. The weekday must fit the date and the date must exist, so
// 29 February 2004 parses and 30 February 2026 does not. Anything else gives an invalid QDate.
TEST(ProgramFiles, DayFileNamesAreTheAgendasOwn) {
    const struct {
        const char* name;
        QDate date;
    } cases[] = {
        {"giovedì 5 marzo  2026", kDay},  {"domenica 29 febbraio  2004", QDate(2004, 2, 29)},
        {"giovedì 05 marzo  2026", {}},   {"giovedì 5 marzo 2026", {}},
        {"venerdì 5 marzo  2026", {}},    {"giovedì 5 Marzo  2026", {}},
        {"lunedì 30 febbraio  2026", {}}, {"5 marzo  2026", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programfiles::dayFileDate(QString::fromUtf8(c.name)), c.date) << c.name;
}

} // namespace
