// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Cleanup.h"
#include "accounting/AccountingHub.h"
#include "common/QuotedLineFile.h"
#include "registry/CallerLookup.h"
#include "registry/PatientCard.h"
#include "shell/DatabaseLocation.h"
#include "shell/MainMenu.h"
#include "shell/PracticeSettings.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/LedgerRows.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Returns the first column of the query's first row as a 64-bit count.
qint64 count(Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params).toLongLong();
}

// Card 3 is irregular with 150 ledger rows, card 4 is not; one cash row.
void fillPractice(Database& db) {
    // The two cards differ in their "daf" value, nonzero for card 3 and zero for card 4. In all,
    // the helpers add 152 ledger rows: 150 for card 3, one for card 4 and one cash row.
    insertCard(db, 3, "ROSSI", {"daf", "Nome", "Data di nascita"},
               {"€ 35,00", "Anna", "1980-01-01"});
    insertCard(db, 4, "VERDI", {"daf", "Nome", "Data di nascita"},
               {"€ 0,00", "Luca", "1980-01-01"});
    for (int i = 0; i < 150; ++i)
        insertLedgerRow(db, {.date = "01/02/2026", .patient = "3", .pagato = "10"});
    insertLedgerRow(db, {.date = "01/02/2026", .patient = "4", .dovuto = "10"});
    insertLedgerRow(db, {.date = "01/02/2026", .withdraw = "10"});
    // Gives the settings a saved value, so the later check can see it stored next to an unsaved
    // edit.
    db.exec("UPDATE Setup SET intest1 = 'Studio Prova'");
}

// For each caption, the hub opens the named screen and hides itself. Closing that screen brings
// the hub back. The hub is then hidden and the menu shown, so the next case starts from the menu.
TEST(CleanUp, SubMenuOpensEveryScreenAndComesBack) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    const struct {
        const char* caption;
        const char* screen;
    } cases[] = {{"&Inserimento dati", "frmInsertBis"},
                 {"&Contabilità pazienti", "FormSQL"},
                 {"Contabilità &generale", "FormSQLgen"},
                 {"&Afflussi", "SqlNuovi"},
                 {"&Telefono", "FormTelefono"},
                 {"&Cancella dati", "FormDel"},
                 {"&Menu", "frmInizio"}};
    for (const auto& c : cases) {
        TestApp::click(&menu, "Query");
        AccountingHub* select = t.app().loaded<AccountingHub>();
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(t.app().activeScreen(), select);
        TestApp::click(select, c.caption);
        ASSERT_NE(t.app().activeScreen(), nullptr) << c.caption;
        EXPECT_EQ(t.app().activeScreen()->objectName(), c.screen);
        EXPECT_FALSE(select->isVisible()) << c.caption;
        // Every screen of the sub-menu returns to it.
        Screen* shown = t.app().activeScreen();
        // The "&Menu" caption can land on the main menu itself, and that screen needs no closing.
        if (shown != &menu) {
            if (shown->objectName() == Cleanup::kName)
                TestApp::click(shown, "&Annulla");
            else
                shown->close();
            TestApp::settle();
            EXPECT_EQ(t.app().activeScreen(), select) << c.caption;
            t.app().hide(*select);
            t.app().show(menu);
        }
    }
    // Covers the two screens that leave through their own buttons, ESCI and &Annulla. Both return
    // to the hub without finishing the app.
    TestApp::click(&menu, "Query");
    CallerLookup& lookup = t.app().screen<CallerLookup>();
    TestApp::click(t.app().loaded<AccountingHub>(), "&Telefono");
    TestApp::click(&lookup, "ESCI");
    EXPECT_EQ(t.app().activeScreen(), t.app().loaded<AccountingHub>());
    TestApp::click(t.app().loaded<AccountingHub>(), "&Cancella dati");
    TestApp::click(t.app().loaded<Cleanup>(), "&Annulla");
    EXPECT_EQ(t.app().activeScreen(), t.app().loaded<AccountingHub>());
    EXPECT_FALSE(t.app().isFinished());
}

// With Disattiva checked, the hub offers C&hiudi. Pressing it ends the app without ever loading
// the cleanup screen.
TEST(CleanUp, DisattivaTurnsTheDeleteButtonIntoClose) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    t.app().screen<PracticeSettings>().findChild<QCheckBox*>("Disattiva")->setChecked(true);
    TestApp::click(&menu, "Query");
    AccountingHub* select = t.app().loaded<AccountingHub>();
    ASSERT_NE(TestApp::button(select, "C&hiudi"), nullptr);
    TestApp::click(select, "C&hiudi");
    EXPECT_TRUE(t.app().isFinished());
    EXPECT_EQ(t.app().loaded<Cleanup>(), nullptr);
}

TEST(CleanUp, Erasures) {
    enum class Result { Cancelled, Irregular, Everything };
    const struct {
        const char* button;
        Dialogs::Answer answer;
        Result result;
        const char* question;
        const char* farewell;
    } cases[] = {
        {"CANCELLA SOLO LE SCHEDE CON IRREGOLARITA' FISCALI", Dialogs::Answer::Cancel,
         Result::Cancelled, "irregolarità nella fatturazione", ""},
        {"CANCELLA TUTTI I DATI MEMORIZZATI", Dialogs::Answer::Cancel, Result::Cancelled,
         "di tutti i pazienti archiviati", ""},
        {"CANCELLA SOLO LE SCHEDE CON IRREGOLARITA' FISCALI", Dialogs::Answer::Ok,
         Result::Irregular, "irregolarità nella fatturazione", "Operazione completata!"},
        {"CANCELLA TUTTI I DATI MEMORIZZATI", Dialogs::Answer::Ok, Result::Everything,
         "di tutti i pazienti archiviati", " Le tabelle sono vuote."},
    };
    // Each case uses a fresh app and database, so one erasure cannot affect the next case.
    for (const auto& c : cases) {
        TestApp t;
        auto db = Database::create(t.databasePath(), t.clock().today());
        fillPractice(*db);
        MainMenu& menu = t.startToMenu();
        // The card shows the irregular patient with an edit pending, the settings another one.
        PatientCard& card = t.app().screen<PatientCard>();
        // The edits on the patient card and on the settings are left unsaved. The backup and the
        // live file must still include them.
        card.records().seek(Recordset::Index::PrimaryKey, 3);
        card.findChild<QLineEdit*>("Nome")->setText("Anna Maria");
        t.app().screen<PracticeSettings>().findChild<QLineEdit*>("intest2")->setText("Via Roma 1");
        t.dialogs().clear();
        TestApp::trigger(&menu, "&Cancella");
        Cleanup* cleanUp = t.app().loaded<Cleanup>();
        ASSERT_NE(cleanUp, nullptr);
        t.dialogs().answers << c.answer;
        TestApp::click(cleanUp, c.button);

        // The expected backup name carries the test clock's date and time.
        const QString backup = QDir(t.folder()).filePath("Corvella-2026-03-05-1030.mdb");
        ASSERT_FALSE(t.dialogs().messages.isEmpty());
        const Dialogs::Message question = t.dialogs().messages[0];
        EXPECT_TRUE(question.text.contains(c.question)) << question.text.toStdString();
        EXPECT_TRUE(
            question.text.contains("Prima di cancellare verrà salvata una copia di backup in " +
                                   backup + ". VUOI CANCELLARE?"));
        EXPECT_EQ(question.title, "A T T E N Z I O N E !!!!");
        EXPECT_EQ(question.buttons, Dialogs::Buttons::OkCancel);
        // Lets queued work finish, then reopens the file to read what the cleanup left on disk.
        TestApp::settle();
        db = Database::open(t.databasePath());
        if (c.result == Result::Cancelled) {
            EXPECT_EQ(t.dialogs().messages.size(), 1);
            EXPECT_FALSE(QFileInfo::exists(backup));
            EXPECT_EQ(t.app().activeScreen(), t.app().loaded<AccountingHub>());
            EXPECT_FALSE(cleanUp->isVisible());
            // Cancelling makes no backup and keeps all 152 ledger rows.
            EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Fatti"), 152);
            EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Pazienti"), 4);
            continue;
        }
        EXPECT_EQ(t.dialogs().texts().last(), c.farewell);
        EXPECT_TRUE(t.app().isFinished());
        // The copy holds the data as it was, pending edits included.
        auto copy = Database::open(backup);
        EXPECT_EQ(count(*copy, "SELECT COUNT(*) FROM Fatti"), 152);
        EXPECT_EQ(copy->scalar("SELECT Nome FROM Pazienti WHERE ID = 3").toString(), "Anna Maria");
        // The unsaved settings edit ends up stored in the live file as well.
        EXPECT_EQ(db->scalar("SELECT intest1 || ' ' || intest2 FROM Setup").toString(),
                  "Studio Prova Via Roma 1");
        if (c.result == Result::Irregular) {
            // Only card 3 and its 150 rows go. Card 4's row and the cash row remain, leaving 2
            // ledger rows.
            EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Pazienti WHERE ID = 3"), 0);
            EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Fatti WHERE CodicePaziente = '3'"), 0);
            EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Pazienti"), 3);
            EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Fatti"), 2);
        } else {
            EXPECT_EQ(t.dialogs().messages.last().title, "Tabelle vuote");
            EXPECT_EQ(t.dialogs().messages.last().icon, Dialogs::Icon::Information);
            EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Pazienti"), 0);
            EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Fatti"), 0);
        }
    }
}

TEST(CleanUp, AnUnwritableBackupErasesNothing) {
    TestApp t;
    // The copy's name would exceed what the file system allows.
    const QString path = QDir(t.folder()).filePath(QString(240, u'C') + ".mdb");
    auto db = Database::create(path, t.clock().today());
    fillPractice(*db);
    // Points the app at this database, then passes the location and splash screens if they are
    // shown.
    quotedfile::write(ProgramFolder(t.folder()).locdbPath(), {path});
    t.start();
    if (auto* location = t.app().loaded<DatabaseLocation>(); location && location->isVisible())
        location->confirm();
    if (auto* splash = t.app().loaded<Splash>())
        splash->continueToMenu();
    TestApp::settle();
    MainMenu& menu = t.app().screen<MainMenu>();
    TestApp::click(&menu, "Query");
    TestApp::click(t.app().loaded<AccountingHub>(), "&Cancella dati");
    Cleanup* cleanUp = t.app().loaded<Cleanup>();
    ASSERT_NE(cleanUp, nullptr);
    t.dialogs().clear();
    t.dialogs().answers << Dialogs::Answer::Ok;
    TestApp::click(cleanUp, "CANCELLA TUTTI I DATI MEMORIZZATI");
    // The second message is the failure; the first is the confirmation question. After it the app
    // keeps running, the cleanup screen stays visible, and every row is still there.
    ASSERT_EQ(t.dialogs().messages.size(), 2);
    const Dialogs::Message failure = t.dialogs().messages[1];
    EXPECT_TRUE(failure.text.startsWith("Impossibile salvare la copia di backup " + t.folder()))
        << failure.text.toStdString();
    EXPECT_TRUE(failure.text.endsWith(". Nessun dato è stato cancellato."));
    EXPECT_EQ(failure.icon, Dialogs::Icon::Critical);
    EXPECT_FALSE(t.app().isFinished());
    EXPECT_TRUE(cleanUp->isVisible());
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Fatti"), 152);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Pazienti"), 4);
}

} // namespace
