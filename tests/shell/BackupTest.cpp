// SPDX-License-Identifier: GPL-3.0-or-later

#include "agenda/AppointmentBook.h"
#include "practice/AppointmentDays.h"
#include "practice/PatientFiles.h"
#include "registry/PatientCard.h"
#include "shell/BackupRestore.h"
#include "shell/MainMenu.h"
#include "shell/PracticeSettings.h"
#include "store/Backups.h"
#include "store/CopyKeys.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "support/Printers.h"
#include "support/TempDatabase.h"
#include "support/TestApp.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTableView>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Reads through a new connection, so it works the same on the live database and on a copy's file.
QString surname(const QString& databasePath, qint64 id) {
    return Database::open(databasePath)
        ->scalar("SELECT cognome FROM Pazienti WHERE ID = ?", {id})
        .toString();
}

// Counts every card, so a restore that brings back a deleted row shows up as a change from 1 to 2.
int cardCount(const QString& databasePath) {
    return Database::open(databasePath)->scalar("SELECT COUNT(*) FROM Pazienti").toInt();
}

// Returns the file names of the copies that Backups lists for the folder, in the order it gives
// them. The tests expect the newest first.
QStringList backupNames(const TestApp& t) {
    QStringList names;
    for (const Backups::Copy& copy : Backups(ProgramFolder(t.folder())).list())
        names << QFileInfo(copy.path).fileName();
    return names;
}

// Creates the file empty, or empties an existing one. When the file cannot be opened, the calling
// test fails.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Returns the permission bits together with the set-ID and sticky bits, but not the file type. It
// returns -1 when stat fails, as for a missing path.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Files are created as a desktop session creates them: readable by everyone unless the program
// says otherwise.
class UsualUmask {
public:
    // Sets the mask to 022, which leaves new files at 0644 and new folders at 0755 unless the
    // program sets their modes. The destructor puts back the mask it found.
    UsualUmask()
        : m_previous(::umask(022)) {}
    ~UsualUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// The settings window's restore command, on the program standing at its main menu.
BackupRestore& openRestoreWindow(TestApp& t) {
    // The settings screen is shown first, and then its restore command is triggered.
    t.app().show(t.app().screen<PracticeSettings>());
    TestApp::trigger(&t.app().screen<PracticeSettings>(), "Ripristina copia di sicurezza...");
    return t.app().screen<BackupRestore>();
}

TEST(Backup, ClosingMakesACopyAndRestoringItBringsItsRowsBackOnEveryScreen) {
    // These tests work on the local database file and its copies, so they are skipped on the
    // server.
    SKIP_ON_SERVER();
    TestApp first;
    first.startToMenu();
    Database::open(first.databasePath())
        ->exec("UPDATE Pazienti SET cognome = 'COPIA' WHERE ID = 1");
    first.app().closeAll();
    TestApp::settle();
    // The first run closes at its start time, which the copy's name gives as 5 March 2026 10:30,
    // and no warning is shown.
    EXPECT_EQ(backupNames(first), QStringList{"Corvella-2026-03-05-1030.mdb"});
    EXPECT_FALSE(first.dialogs().texts().join("\n").contains("Impossibile"));

    TestApp t(first.folder(), QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    t.startToMenu();
    const QString path = t.databasePath();
    Database::open(path)->exec("UPDATE Pazienti SET cognome = 'DOPO' WHERE ID = 1");
    Database::open(path)->exec("DELETE FROM Pazienti WHERE ID = 2");
    PatientCard& card = t.app().screen<PatientCard>();
    ASSERT_TRUE(card.showPatient(1));
    TestApp::settle();
    auto* name = card.findChild<QLineEdit*>("Nome");
    name->selectAll();
    // The typed name is not saved yet. It turns up later in the copy made just before the restore.
    QTest::keyClicks(name, "Digitato");

    BackupRestore& window = openRestoreWindow(t);
    EXPECT_TRUE(window.isVisible());
    QAbstractItemModel* list = window.table()->model();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->index(0, 0).data().toString(), "05/03/2026 10:30");
    EXPECT_TRUE(list->index(0, 1).data().toString().endsWith(" KB"));

    t.dialogs().clear();
    // The single queued answer confirms the Yes/No question, whose default answer is No.
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&window, "&Ripristina");
    ASSERT_EQ(t.dialogs().messages.size(), 2) << t.dialogs().texts().join("\n").toStdString();
    EXPECT_EQ(t.dialogs().messages[0].buttons, Dialogs::Buttons::YesNo);
    EXPECT_EQ(t.dialogs().messages[0].defaultAnswer, Dialogs::Answer::No);
    EXPECT_TRUE(t.dialogs().messages[0].text.startsWith(
        "Ripristinare la copia di sicurezza del 05/03/2026 10:30?"));
    EXPECT_EQ(t.dialogs().messages[1].text,
              "La copia di sicurezza del 05/03/2026 10:30 è stata ripristinata.");

    // The restore brings back COPIA and card 2, which was deleted after the copy was made.
    EXPECT_EQ(surname(path, 1), "COPIA");
    EXPECT_EQ(cardCount(path), 2);
    // The data as they were, typed name included, are the newest copy.
    ASSERT_EQ(backupNames(t),
              (QStringList{"Corvella-2026-03-06-0900.mdb", "Corvella-2026-03-05-1030.mdb"}));
    EXPECT_EQ(window.table()->model()->rowCount(), 2);
    // The copy made before the restore carries the restore's own time, 6 March 9:00. It holds the
    // state just before the restore: DOPO, one card and the typed name.
    const QString safety = QDir(t.folder()).filePath("Backup/Corvella-2026-03-06-0900.mdb");
    EXPECT_EQ(surname(safety, 1), "DOPO");
    EXPECT_EQ(cardCount(safety), 1);
    EXPECT_EQ(Database::open(safety)->scalar("SELECT Nome FROM Pazienti WHERE ID = 1").toString(),
              "Digitato");

    // Screens made before the restore are gone; made again, they show the restored rows.
    TestApp::settle();
    // Screens loaded before the restore are dropped, the card and the settings alike.
    EXPECT_EQ(t.app().loaded<PatientCard>(), nullptr);
    EXPECT_EQ(t.app().loaded<PracticeSettings>(), nullptr);
    PatientCard& again = t.app().screen<PatientCard>();
    ASSERT_TRUE(again.showPatient(1));
    EXPECT_EQ(again.findChild<QLineEdit*>("cognome")->text(), "COPIA");
    // This is the restored row's Nome, not the text typed before the restore.
    EXPECT_EQ(again.findChild<QLineEdit*>("Nome")->text(), "Paziente");
    again.records().seek(Recordset::Index::PrimaryKey, 2);
    EXPECT_EQ(again.findChild<QLineEdit*>("cognome")->text(), "PROVA");
}

// The appointment book is in the database: the copies carry it, and a restore brings back the
// copy's days, on the agenda too.
TEST(Backup, RestoringBringsBackTheAppointmentBookOfTheCopy) {
    SKIP_ON_SERVER();
    const QDate day(2026, 3, 9);
    const QStringList blank(schema::kDayLines);
    QStringList booked = blank;
    booked[23] = "Rossi";
    TestApp first;
    first.startToMenu();
    // agendadays::write takes the day's lines as read and as they should become. The first run
    // writes blank to Rossi, and the second run writes Rossi to Bianchi.
    agendadays::write(*Database::open(first.databasePath()), day, blank, booked);
    first.app().closeAll();
    TestApp::settle();

    TestApp t(first.folder(), QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    t.startToMenu();
    const QString path = t.databasePath();
    QStringList moved = booked;
    moved[23] = "Bianchi";
    agendadays::write(*Database::open(path), day, booked, moved);
    AppointmentBook& agenda = t.app().screen<AppointmentBook>();
    agenda.showDate(day);
    EXPECT_EQ(agenda.field(23)->text(), "Bianchi");

    BackupRestore& window = openRestoreWindow(t);
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&window, "&Ripristina");
    // The live database holds the copy's Rossi, and the copy made before the restore holds the
    // Bianchi it replaced.
    EXPECT_EQ(agendadays::read(*Database::open(path), day).lines[23], "Rossi");
    const QString safety = QDir(t.folder()).filePath("Backup/Corvella-2026-03-06-0900.mdb");
    EXPECT_EQ(agendadays::read(*Database::open(safety), day).lines[23], "Bianchi");
    TestApp::settle();
    // The agenda loaded before the restore is dropped. Made again, it shows Rossi.
    EXPECT_EQ(t.app().loaded<AppointmentBook>(), nullptr);
    AppointmentBook& again = t.app().screen<AppointmentBook>();
    again.showDate(day);
    EXPECT_EQ(again.field(23)->text(), "Rossi");
}

// A copy made before the program folder's files came into the store holds none of them: once
// restored, they come in again, as at the first opening.
TEST(Backup, ACopyFromBeforeTheImportTakesTheFolderInAgainWhenRestored) {
    SKIP_ON_SERVER();
    const QDate day(2026, 3, 9);
    TestApp first;
    first.startToMenu();
    first.app().closeAll();
    TestApp::settle();
    // The day file is written after the first run closed, so the copy made at that closing does
    // not hold it. The second start imports it and reports one day.
    QFile file(ProgramFolder(first.folder()).agendaDayPath(day));
    ASSERT_TRUE(QDir().mkpath(ProgramFolder(first.folder()).agdPath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds one quoted line ending in CR LF.
    file.write("\"Rossi\"\r\n");
    file.close();

    TestApp t(first.folder(), QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    t.startToMenu();
    const QString report = "Importati: 1 giorni dell'agenda, 0 elenchi dei pazienti, 0 righe del "
                           "tariffario";
    EXPECT_EQ(t.dialogs().texts().count(report), 1);
    BackupRestore& window = openRestoreWindow(t);
    t.dialogs().clear();
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&window, "&Ripristina");
    EXPECT_TRUE(t.dialogs().texts().contains(report))
        << t.dialogs().texts().join("\n").toStdString();
    EXPECT_EQ(agendadays::read(*Database::open(t.databasePath()), day).lines[0], "Rossi");
}

// A file named Backup stands where the folder must be made, so the copy fails. Closing still
// finishes exactly once with one warning that names the path in native form. The typed text is
// saved after the existing Nome, giving PazienteDigitato.
TEST(Backup, ACopyThatCannotBeMadeIsReportedAndNeverBlocksClosing) {
    SKIP_ON_SERVER();
    TestApp t;
    t.startToMenu();
    PatientCard& card = t.app().screen<PatientCard>();
    ASSERT_TRUE(card.showPatient(1));
    TestApp::settle();
    QTest::keyClicks(card.findChild<QLineEdit*>("Nome"), "Digitato");
    const QString blocked = QDir(t.folder()).filePath("Backup");
    touch(blocked);
    t.dialogs().clear();

    QSignalSpy finished(&t.app(), &App::finished);
    t.app().closeAll();
    TestApp::settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(t.app().isFinished());
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text,
              "Impossibile creare la copia di sicurezza: impossibile creare la cartella " +
                  QDir::toNativeSeparators(blocked));
    EXPECT_EQ(t.dialogs().messages[0].icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(QFileInfo(blocked).isFile());
    EXPECT_EQ(Database::open(t.databasePath())
                  ->scalar("SELECT Nome FROM Pazienti WHERE ID = 1")
                  .toString(),
              "PazienteDigitato");
}

TEST(Backup, RestoreFailuresLeaveTheDataAsTheyWere) {
    SKIP_ON_SERVER();
    // Both spoilings happen after the window has listed the copy. One overwrites the copy with 230
    // bytes of text. The other moves the backup folder away and leaves a file in its place, so the
    // copy made before the restore cannot be written.
    const struct {
        const char* what;
        // Spoils something after the window listed the copies.
        std::function<void(const QString& backupFolder, const QString& chosen)> spoil;
        const char* message;
    } cases[] = {
        {"the chosen copy is damaged",
         [](const QString&, const QString& chosen) {
             QFile file(chosen);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray("not a database any more").repeated(10));
         },
         "Impossibile ripristinare la copia di sicurezza.\nIl file indicato non è un database di "
         "Corvella:\n"},
        {"the current data cannot be copied first",
         [](const QString& folder, const QString&) {
             ASSERT_TRUE(QDir().rename(folder, folder + ".spostata"));
             touch(folder);
         },
         "Impossibile creare la copia di sicurezza: impossibile creare la cartella "},
    };
    for (const auto& c : cases) {
        TestApp t;
        t.startToMenu();
        const QString path = t.databasePath();
        // A copy is made directly, dated 1 March 2026 at midnight. The live surname then becomes
        // ATTUALE, so any restore would show.
        const QString chosen =
            Backups(t.app().folder()).make(*Database::open(path), QDateTime(QDate(2026, 3, 1), {}));
        Database::open(path)->exec("UPDATE Pazienti SET cognome = 'ATTUALE' WHERE ID = 1");
        BackupRestore& window = openRestoreWindow(t);
        ASSERT_EQ(window.copies().size(), 1) << c.what;
        c.spoil(t.app().folder().backupPath(), chosen);

        t.dialogs().clear();
        t.dialogs().answers = {Dialogs::Answer::Yes};
        TestApp::click(&window, "&Ripristina");
        // Message 0 is the confirmation and message 1 must be the error. The live data keep
        // ATTUALE and both cards.
        ASSERT_EQ(t.dialogs().messages.size(), 2) << c.what;
        EXPECT_TRUE(t.dialogs().messages[1].text.startsWith(QString::fromUtf8(c.message)))
            << c.what << ": " << t.dialogs().messages[1].text.toStdString();
        EXPECT_EQ(surname(path, 1), "ATTUALE") << c.what;
        EXPECT_EQ(cardCount(path), 2) << c.what;
    }
}

// Turns the encrypted copies on from the settings, answering the passphrase prompts in turn.
void choosePassphrase(TestApp& t, const QList<std::optional<QString>>& typed) {
    t.dialogs().clear();
    // Each prompt takes the next queued entry, and an empty optional answers with no passphrase.
    t.dialogs().passwords = typed;
    t.app().show(t.app().screen<PracticeSettings>());
    TestApp::trigger(&t.app().screen<PracticeSettings>(), "Cifra le copie di sicurezza...");
}

// Returns the file's bytes, or an empty array when it cannot be opened.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A passphrase shorter than 10 characters, or one typed differently twice, changes nothing. An
// accepted one makes the closing copy a .cifrata file whose bytes contain neither the surname nor
// the fiscal code, and it is the only file in Backup, hidden ones included.
TEST(Backup, EncryptedCopiesAreMadeWithoutAndRestoredOnlyWithTheirPassphrase) {
    SKIP_ON_SERVER();
    TestApp first;
    first.startToMenu();
    // Refused choices change nothing.
    const struct {
        const char* what;
        QList<std::optional<QString>> typed;
        const char* said;
    } refused[] = {
        {"too short", {"corta"}, "almeno 10 caratteri"},
        {"not the same twice", {"frase della copia", "frase della cupia"}, "non coincidono"},
    };
    for (const auto& r : refused) {
        choosePassphrase(first, r.typed);
        EXPECT_TRUE(first.dialogs().texts().join("\n").contains(r.said)) << r.what;
        EXPECT_FALSE(first.dialogs().texts().join("\n").contains("sono cifrate")) << r.what;
    }
    choosePassphrase(first, {"frase della copia", "frase della copia"});
    EXPECT_TRUE(first.dialogs().texts().join("\n").contains("conservarla in un luogo sicuro"));
    EXPECT_TRUE(first.dialogs().texts().join("\n").contains("Le copie di sicurezza da ora sono "
                                                            "cifrate."));
    Database::open(first.databasePath())
        ->exec("UPDATE Pazienti SET cognome = 'RISERVATO', CodFiscalePaz = 'RSSMRA70E14H501X' "
               "WHERE ID = 1");
    first.dialogs().clear();
    first.app().closeAll();
    TestApp::settle();
    ASSERT_EQ(backupNames(first), QStringList{"Corvella-2026-03-05-1030.cifrata"});
    EXPECT_TRUE(first.dialogs().messages.isEmpty())
        << first.dialogs().texts().join("\n").toStdString();
    const QString copy = QDir(first.folder()).filePath("Backup/Corvella-2026-03-05-1030.cifrata");
    EXPECT_FALSE(bytesOf(copy).contains("RISERVATO"));
    EXPECT_FALSE(bytesOf(copy).contains("RSSMRA70E14H501X"));
    EXPECT_EQ(QDir(first.folder() + "/Backup").entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no plain copy is left on the way";

    TestApp t(first.folder(), QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    t.startToMenu();
    const QString path = t.databasePath();
    Database::open(path)->exec("UPDATE Pazienti SET cognome = 'DOPO' WHERE ID = 1");
    BackupRestore& window = openRestoreWindow(t);
    ASSERT_EQ(window.table()->model()->rowCount(), 1);
    // Encrypted copies are listed with (cifrata) after their date.
    EXPECT_EQ(window.table()->model()->index(0, 0).data().toString(), "05/03/2026 10:30 (cifrata)");

    // A wrong passphrase, or none, leaves the practice as it was and makes no copy.
    for (const std::optional<QString>& typed :
         {std::optional<QString>("frase sbagliata"), std::optional<QString>()}) {
        t.dialogs().clear();
        t.dialogs().answers = {Dialogs::Answer::Yes};
        t.dialogs().passwords = {typed};
        TestApp::click(&window, "&Ripristina");
        // A wrong passphrase is told that it does not open the copy, while no passphrase gets no
        // such message. Both leave DOPO in place and add no copy.
        EXPECT_EQ(surname(path, 1), "DOPO");
        EXPECT_EQ(backupNames(t).size(), 1);
        EXPECT_EQ(t.dialogs().texts().join("\n").contains("La frase di accesso non apre"),
                  typed.has_value());
    }

    t.dialogs().clear();
    t.dialogs().answers = {Dialogs::Answer::Yes};
    t.dialogs().passwords = {QString("frase della copia")};
    TestApp::click(&window, "&Ripristina");
    EXPECT_TRUE(t.dialogs().texts().join("\n").contains("è stata ripristinata"))
        << t.dialogs().texts().join("\n").toStdString();
    EXPECT_EQ(surname(path, 1), "RISERVATO");
    // The copy made before the restore is encrypted too, and nothing decrypted stays behind.
    EXPECT_EQ(backupNames(t), (QStringList{"Corvella-2026-03-06-0900.cifrata",
                                           "Corvella-2026-03-05-1030.cifrata"}));
    // No file named .decifrata is left beside the database.
    EXPECT_FALSE(QFile::exists(path + ".decifrata"));
}

// The old passphrase is asked first. A wrong one is refused and the key stays as it was read. With
// the right one, the new key keeps the public key and opens with the new phrase, while the first
// key still opens with the first phrase.
TEST(Backup, ChangingThePassphraseAsksTheOldOneAndKeepsOlderCopiesOpenWithIt) {
    SKIP_ON_SERVER();
    TestApp t;
    t.startToMenu();
    choosePassphrase(t, {"prima frase segreta", "prima frase segreta"});
    const copycipher::PracticeKey first = *copykeys::read(*Database::open(t.databasePath()));
    choosePassphrase(t, {"non è quella", "seconda frase segreta", "seconda frase segreta"});
    EXPECT_TRUE(t.dialogs().texts().join("\n").contains("non è quella in uso"));
    EXPECT_EQ(*copykeys::read(*Database::open(t.databasePath())), first);
    choosePassphrase(t, {"prima frase segreta", "seconda frase segreta", "seconda frase segreta"});
    EXPECT_TRUE(
        t.dialogs().texts().join("\n").contains("si aprono ancora con la frase precedente"));
    const copycipher::PracticeKey second = *copykeys::read(*Database::open(t.databasePath()));
    // The public key is unchanged, so copies made under the first passphrase and copies made under
    // the second share it.
    EXPECT_EQ(second.publicKey, first.publicKey);
    EXPECT_TRUE(copycipher::opens(second, "seconda frase segreta"));
    EXPECT_TRUE(copycipher::opens(first, "prima frase segreta"));
}

// Every name here is an empty file, and only names that follow the copy pattern are weighed for
// keeping.
TEST(Backup, ClosingKeepsTheNewestCopyOfEachDayWeekAndMonthAndNothingElseGoes) {
    SKIP_ON_SERVER();
    TestApp t;
    t.startToMenu();
    const QDir backup(t.app().folder().backupPath());
    ASSERT_TRUE(QDir().mkpath(backup.path()));
    // Today is 5 March 2026; the copy made at closing is the newest of its day.
    const QStringList kept = {
        "Corvella-2026-03-04-1800.mdb", "Corvella-2026-03-01-0800-10.mdb",
        "Corvella-2026-02-28-0915.mdb", "Corvella-2026-01-01-0000.mdb",
        "Corvella-2025-12-31-2359.mdb",
    };
    // Removed are the older copies of 5 March and the two older copies of 1 March 08:00. 28
    // February 2025 goes too, although it is the only copy of its month.
    const QStringList removed = {
        "Corvella-2026-03-05-1030.mdb", "Corvella-2026-03-05-1029.mdb",
        "Corvella-2026-03-05-0900.mdb", "Corvella-2026-03-01-0800-2.mdb",
        "Corvella-2026-03-01-0800.mdb", "Corvella-2025-02-28-1200.mdb",
    };
    // A name with another prefix, an impossible date, a word suffix or an extra extension is not a
    // copy, and it stays.
    const QStringList others = {
        "appunti.txt", "Studio-2020-01-01-0000.mdb", "Corvella-2020-02-30-1200.mdb",
        "Corvella-2020-01-01-0000-copia.mdb", "Corvella-2020-01-01-0000.mdb.txt"};
    for (const QString& name : kept + others + removed)
        touch(backup.filePath(name));
    // The copy the clean-up makes beside the database.
    const QString cleanUpCopy = QDir(t.folder()).filePath("Corvella-2019-01-01-0000.mdb");
    touch(cleanUpCopy);

    t.app().closeAll();
    TestApp::settle();
    // The closing copy takes the suffix -2 because a copy for 5 March 10:30 is already there. It
    // leads the list as the newest.
    EXPECT_EQ(backupNames(t), QStringList{"Corvella-2026-03-05-1030-2.mdb"} + kept);
    for (const QString& name : removed)
        EXPECT_FALSE(backup.exists(name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(backup.exists(name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(cleanUpCopy));
}

TEST(Backup, FilesWithPatientDataAreOwnerOnly) {
    SKIP_ON_SERVER();
    // With umask 022, anything whose mode the program leaves unset would come out at 0644 or 0755.
    const UsualUmask umask;
    TestApp t;
    const ProgramFolder& folder = t.app().folder();
    // A file the user already has keeps the permissions it has.
    ASSERT_TRUE(QDir().mkpath(folder.prvPath()));
    // The prv folder is made first at 0755, and a patient file made before the start is left at
    // 0644.
    ASSERT_TRUE(QFile::setPermissions(folder.prvPath(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadGroup |
                                                            QFile::ExeGroup | QFile::ReadOther |
                                                            QFile::ExeOther));
    const PatientFiles files(folder);
    const QString earlier = files.path(2, "PROVA");
    touch(earlier);
    ASSERT_EQ(modeOf(earlier), 0644);

    t.startToMenu();
    ASSERT_TRUE(files.write(1, "ESEMPIO", {"Da fare"}));
    ASSERT_TRUE(files.write(2, "PROVA", {"Da fare"}));
    const QString db = t.databasePath();
    // The database, its -wal and -shm files and a newly written patient file are 0600. The patient
    // file and the folder that already existed keep 0644 and 0755.
    const struct {
        QString path;
        int mode;
    } expected[] = {
        {db, 0600},          {db + "-wal", 0600},
        {db + "-shm", 0600}, {files.path(1, "ESEMPIO"), 0600},
        {earlier, 0644},     {folder.prvPath(), 0755},
    };
    for (const auto& e : expected)
        EXPECT_EQ(modeOf(e.path), e.mode) << e.path.toStdString();

    t.app().closeAll();
    TestApp::settle();
    // Closing makes the backup folder 0700 and its copy 0600.
    EXPECT_EQ(modeOf(folder.backupPath()), 0700);
    EXPECT_EQ(modeOf(folder.backupPath() + "/Corvella-2026-03-05-1030.mdb"), 0600);
}

// A first start goes into a home at 0755 where share and share/Corvella do not exist yet. It
// creates the local database and both new folders at 0700.
TEST(Backup, AFirstStartMakesTheProgramFolderOwnerOnly) {
    SKIP_ON_SERVER();
    const UsualUmask umask;
    QTemporaryDir home;
    ASSERT_TRUE(QFile::setPermissions(
        home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // The data folder itself may be missing too on a new account.
    const QString share = home.filePath("share");
    const QString folder = share + "/Corvella";
    TestApp t(folder);
    t.start();
    EXPECT_TRUE(QFile::exists(ProgramFolder(folder).locdbPath()));
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(share), 0700);
    EXPECT_EQ(modeOf(home.path()), 0755) << "a folder that existed keeps its permissions";
}

TEST(Backup, AnOlderDatabaseIsCopiedBeforeItIsBroughtUpToDate) {
    SKIP_ON_SERVER();
    const UsualUmask umask;
    TestApp t;
    const QString path = t.databasePath();
    // makeFirstVersion leaves a database at its first schema version, which starting the program
    // brings up to date. Its file is first set to 0644.
    makeFirstVersion(*Database::create(path, t.clock().today()));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
    t.startToMenu();

    const QStringList copies = backupNames(t);
    // Named apart, so it is kept a year beside the copies made at closing.
    ASSERT_EQ(copies, QStringList{"Corvella-aggiornamento-2026-03-05-1030.mdb"});
    QFile copy(t.app().folder().backupPath() + "/" + copies[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray header = copy.read(100);
    // Bytes 60 to 63 of an SQLite header hold the user version in big-endian order. A 1 there
    // means the copy was taken before the upgrade.
    EXPECT_EQ(qFromBigEndian<qint32>(header.constData() + 60), 1) << "the copy is the older file";
    EXPECT_EQ(modeOf(copy.fileName()), 0600);
    // The .v1.bak file is also 0600. The database keeps its 0644 and now has schema::kVersion.
    EXPECT_EQ(modeOf(path + ".v1.bak"), 0600);
    EXPECT_EQ(modeOf(path), 0644);
    EXPECT_EQ(Database::open(path)->scalar("PRAGMA user_version").toInt(), schema::kVersion);
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << t.dialogs().texts().join("\n").toStdString();
}

} // namespace

namespace {} // namespace

namespace {

// Lists all files, hidden ones too, sorted by name.
QStringList copiesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Closes the program, started on the practice of `folder` at `when`: what it told on the way.
QStringList closeAt(const QString& folder, const QDateTime& when) {
    // The time given here is the time the copy made at closing is named after.
    TestApp t(folder, when);
    t.startToMenu();
    t.dialogs().clear();
    t.app().closeAll();
    TestApp::settle();
    EXPECT_TRUE(t.app().isFinished());
    return t.dialogs().texts();
}

// The second folder is set in Setup.CopieSecondoLuogo. The first closing writes the same-named
// copy there and says nothing.
TEST(Backup, EveryCopyGoesToTheSecondFolderTooAndOneThatIsMissingIsToldOnceADay) {
    SKIP_ON_SERVER();
    TestApp first;
    first.startToMenu();
    const QString drive = QDir(first.folder()).filePath("chiavetta");
    ASSERT_TRUE(QDir().mkpath(drive));
    Database::open(first.databasePath())->exec("UPDATE Setup SET CopieSecondoLuogo = ?", {drive});
    first.app().closeAll();
    TestApp::settle();
    EXPECT_EQ(copiesIn(drive), QStringList{"Corvella-2026-03-05-1030.mdb"});
    EXPECT_TRUE(first.dialogs().texts().isEmpty())
        << first.dialogs().texts().join("\n").toStdString();

    // The drive unplugged: the program closes each time, with its copy in Backup, and says so at
    // the first closing of each day.
    ASSERT_TRUE(QDir(drive).removeRecursively());
    const struct {
        QDateTime when;
        bool told;
    } closings[] = {
        {QDateTime(QDate(2026, 3, 6), QTime(13, 0)), true},
        {QDateTime(QDate(2026, 3, 6), QTime(19, 0)), false},
        {QDateTime(QDate(2026, 3, 7), QTime(19, 0)), true},
    };
    // 6 March 13:00 reports the missing folder, 19:00 on the same day does not, and 7 March
    // reports it again. Each closing still makes its Backup copy named by its time, and the folder
    // is not created again.
    for (const auto& c : closings) {
        const QStringList told = closeAt(first.folder(), c.when);
        const QString copy =
            QStringLiteral("Corvella-%1.mdb").arg(c.when.toString("yyyy-MM-dd-HHmm"));
        EXPECT_TRUE(backupNames(first).contains(copy)) << copy.toStdString();
        if (!c.told) {
            EXPECT_TRUE(told.isEmpty()) << told.join("\n").toStdString();
            continue;
        }
        ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
        EXPECT_TRUE(told[0].startsWith(
            QStringLiteral("La copia di sicurezza non è stata scritta nel secondo luogo: la "
                           "cartella %1 non esiste o non è raggiungibile.")
                .arg(drive)))
            << told[0].toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(drive));
}

TEST(Backup, AWeekWithoutAGoodCopyIsToldOnceAtStartAndTheSettingsShowTheLastOne) {
    SKIP_ON_SERVER();
    // Starts at `when`, closes and remakes the main menu, and returns the texts beginning "Non ",
    // which the test treats as reminders.
    const auto remindersAt = [](const QString& folder, const QDateTime& when) {
        TestApp t(folder, when);
        t.startToMenu();
        // Once per start: the main menu made again does not tell it twice.
        t.app().closeScreen(t.app().screen<MainMenu>());
        TestApp::settle();
        t.app().screen<MainMenu>();
        QStringList reminders;
        for (const QString& text : t.dialogs().texts())
            if (text.startsWith("Non "))
                reminders << text;
        return reminders;
    };
    TestApp first;
    first.startToMenu();
    EXPECT_TRUE(first.dialogs().texts().isEmpty()) << "a new practice is given its week";
    const QString folder = first.folder();
    const QDateTime start(QDate(2026, 3, 5), QTime(10, 30));

    // Six days after the first start nothing is said. At seven days the no-copy reminder comes
    // once.
    EXPECT_TRUE(remindersAt(folder, start.addDays(6)).isEmpty());
    EXPECT_EQ(remindersAt(folder, start.addDays(7)),
              QStringList{"Non è ancora stata fatta nessuna copia di sicurezza verificata di "
                          "questo database.\nLe copie si fanno alla chiusura del programma: "
                          "chiudere il programma almeno una volta al giorno e controllare le "
                          "impostazioni delle copie."});

    // A closing on day 8, 13 March at 10:30, makes a verified copy. The next start says nothing,
    // and the settings show that copy's time.
    closeAt(folder, start.addDays(8));
    {
        TestApp t(folder, start.addDays(9));
        t.startToMenu();
        EXPECT_TRUE(t.dialogs().texts().isEmpty()) << t.dialogs().texts().join("\n").toStdString();
        t.app().show(t.app().screen<PracticeSettings>());
        EXPECT_EQ(t.app().screen<PracticeSettings>().findChild<QLabel*>("lblUltimaCopia")->text(),
                  "Ultima copia di sicurezza verificata: 13/03/2026 10:30");
    }
    // Day 15 is 20 March, seven days after that copy, so the reminder returns once and names
    // 13/03/2026.
    ASSERT_EQ(remindersAt(folder, start.addDays(15)).size(), 1);
    EXPECT_TRUE(remindersAt(folder, start.addDays(15))[0].startsWith(
        "Non ci sono copie di sicurezza verificate dal 13/03/2026."));
}

// A server practice is copied, into the same copy format, by the one workstation its settings
// name, at its first closing of a day; restoring one is refused while in use.
TEST(Backup, AServerPracticeIsCopiedByItsWorkstationOnceADay) {
    if (!testengine::onServer())
        GTEST_SKIP() << "riguarda solo il server";
    TestApp first;
    MainMenu& menu = first.startToMenu();
    // On the server, restoreCopy refuses, and its message says the database in use was not
    // changed. With no workstation named, closing makes no copy.
    first.dialogs().clear();
    EXPECT_FALSE(
        first.app().restoreCopy(menu, first.folder() + "/Backup/Corvella-2026-03-05-1030.mdb"));
    ASSERT_EQ(first.dialogs().messages.size(), 1);
    EXPECT_TRUE(
        first.dialogs().messages[0].text.endsWith("Il database in uso non è stato modificato."));
    first.app().closeAll();
    const QString backup = first.folder() + "/Backup";
    EXPECT_TRUE(copiesIn(backup).isEmpty()) << "no workstation named, no copy";

    const QString location = first.databasePath();
    const auto nameWorkstation = [&location](const QString& name) {
        Database::open(location)->exec("UPDATE Setup SET CopiePostazione = ?", {name});
    };
    // A name other than this host's makes no copy.
    nameWorkstation("un-altro-computer");
    closeAt(first.folder(), QDateTime(QDate(2026, 3, 6), QTime(13, 0)));
    EXPECT_TRUE(copiesIn(backup).isEmpty()) << "another workstation's closing";

    // This host's name is given in upper case. The closings on 6 March at 13:00 and 7 March at
    // 9:00 make copies, while the 19:00 closing on 6 March does not.
    nameWorkstation(QSysInfo::machineHostName().toUpper());
    Database::open(location)->exec("UPDATE Pazienti SET cognome = 'SUL SERVER' WHERE ID = 1");
    for (const QDateTime& when :
         {QDateTime(QDate(2026, 3, 6), QTime(13, 0)), QDateTime(QDate(2026, 3, 6), QTime(19, 0)),
          QDateTime(QDate(2026, 3, 7), QTime(9, 0))})
        EXPECT_TRUE(closeAt(first.folder(), when).isEmpty());
    EXPECT_EQ(copiesIn(backup),
              (QStringList{"Corvella-2026-03-06-1300.mdb", "Corvella-2026-03-07-0900.mdb"}));
    const QString copy = backup + "/Corvella-2026-03-07-0900.mdb";
    // checkCopy finds nothing wrong in the copy when compared with the server database. The copy
    // holds the server's row but is itself a local file.
    EXPECT_EQ(Database::checkCopy(copy, Database::open(location).get()), std::nullopt);
    EXPECT_EQ(surname(copy, 1), "SUL SERVER");
    EXPECT_EQ(Database::open(copy)->isServer(), false);
}

} // namespace
