// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/MainMenu.h"
#include "registry/PatientCard.h"
#include "shell/DatabaseLocation.h"
#include "shell/ManualViewer.h"
#include "shell/PracticeSettings.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Opens a new connection on each call and reads the named column of Setup as text, so a check sees
// what reached the file rather than what a screen still holds. The name is wrapped in double
// quotes so that column names with spaces or mixed case also work.
QString storedSetup(const QString& path, const QString& column) {
    return Database::open(path)->scalar("SELECT \"" + column + "\" FROM Setup").toString();
}

TEST(MainMenu, RecallReminderAtFirstLoad) {
    // Today is 05/03/2026; card 1 is ESEMPIO Paziente, card 2 PROVA Scheda.
    const struct {
        const char* first;
        const char* second;
        const char* reminded; // empty: no reminder
    } cases[] = {
        {"", "", ""},
        {"", "01/03/2026", "Devi richiamare   Scheda\nPROVA"},
        {"02/03/2026", "01/01/2026", "Devi richiamare   Paziente\nESEMPIO"},
        {"01/01/2027", "01/03/2026", "Devi richiamare   Scheda\nPROVA"},
        {"05/03/2026", "", "Devi richiamare   Paziente\nESEMPIO"},
        {"01/01/2027", "06/03/2026", ""},
        {"presto", "01/03/2026", ""},
    };
    // Each case builds its own TestApp, so the dialogs list starts empty and a reminder from one
    // case cannot show up in the next.
    for (const auto& c : cases) {
        TestApp t;
        // The database is created and its recall dates are set before startToMenu, because the
        // reminder is looked for at the menu's first load.
        auto db = Database::create(t.databasePath(), t.clock().today());
        db->exec("UPDATE Pazienti SET \"Data richiamo\" = ? WHERE ID = 1", {c.first});
        db->exec("UPDATE Pazienti SET \"Data richiamo\" = ? WHERE ID = 2", {c.second});
        t.startToMenu();
        const QStringList shown = t.dialogs().texts();
        // Traced on the table, with today at 05/03/2026: a date before today or equal to it is
        // due, so "05/03/2026" on card 1 reminds. A later date such as "06/03/2026" or
        // "01/01/2027" is not due. When both cards are due, only card 1 is named. The case with
        // "presto" on card 1 expects no reminder, even though card 2 is due.
        if (QString(c.reminded).isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << c.first << " / " << c.second;
        } else {
            ASSERT_EQ(shown.size(), 1) << c.first << " / " << c.second;
            EXPECT_EQ(shown[0], c.reminded);
            // messages[0] is the message whose text was just checked; its title is the program
            // name.
            EXPECT_EQ(t.dialogs().messages[0].title, "Corvella");
        }
    }
}

TEST(MainMenu, DisattivaHidesCancellaAtOnce) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    // The pointer is kept so that the same QAction is looked at after leaving the settings. That
    // shows the change reaches the open menu without a restart.
    QAction* deleteMenu = TestApp::action(&menu, "&Cancella");
    ASSERT_NE(deleteMenu, nullptr);
    EXPECT_TRUE(deleteMenu->isVisible());

    TestApp::trigger(&menu, "&Setup");
    PracticeSettings& settings = t.app().screen<PracticeSettings>();
    EXPECT_EQ(t.app().activeScreen(), &settings);
    settings.findChild<QCheckBox*>("Disattiva")->setChecked(true);
    // Leaving with Esci both returns to the menu and stores the box, as "1" in Setup.Disattiva.
    TestApp::click(&settings, "Esci");
    EXPECT_EQ(t.app().activeScreen(), &menu);
    EXPECT_FALSE(deleteMenu->isVisible());
    EXPECT_EQ(storedSetup(t.databasePath(), "Disattiva"), "1");

    // Reopening the same settings screen and clearing the box shows that the item comes back as
    // soon as the setting is undone.
    TestApp::trigger(&menu, "&Setup");
    settings.findChild<QCheckBox*>("Disattiva")->setChecked(false);
    TestApp::click(&settings, "Esci");
    EXPECT_TRUE(deleteMenu->isVisible());
}

TEST(MainMenu, NotesSurviveOtherScreensAndARestart) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    auto* notes = menu.findChild<QTextEdit*>("memo1");
    ASSERT_NE(notes, nullptr);
    QTest::keyClicks(notes, "Ordinare guanti");
    // Moving to another screen is enough for the notes to reach Setup.memo1, before anything is
    // closed.
    TestApp::trigger(&menu, "&Setup");
    EXPECT_TRUE(storedSetup(t.databasePath(), "memo1").contains("Ordinare guanti"));
    // settle after closeAll lets the pending closes and deletions run, so the second TestApp on
    // the same folder starts only from what was stored.
    t.app().closeAll();
    TestApp::settle();

    TestApp again(t.folder());
    MainMenu& menu2 = again.startToMenu();
    EXPECT_EQ(menu2.findChild<QTextEdit*>("memo1")->toPlainText(), "Ordinare guanti");
}

TEST(MainMenu, ChangingTheDatabaseLocationClearsTheRememberedPosition) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    PracticeSettings& settings = t.app().screen<PracticeSettings>();
    // Setting and saving through the screen object stores "1" in Setup.C25, the starting point for
    // seeing it reset.
    settings.setRememberPosition(true);
    settings.save();
    ASSERT_EQ(storedSetup(t.databasePath(), "C25"), "1");

    TestApp::trigger(&menu, "Modifica posizione Database");
    EXPECT_EQ(
        t.dialogs().texts(),
        QStringList{"E' possibile spostare il database in una posizione a proprio pacimento"});
    // The reset to "0" happens as soon as the command is chosen, before the user confirms any
    // location.
    EXPECT_EQ(storedSetup(t.databasePath(), "C25"), "0");
    DatabaseLocation& location = t.app().screen<DatabaseLocation>();
    EXPECT_TRUE(location.isVisible()) << "the location window waits for the user";
    EXPECT_FALSE(menu.isVisible());
    TestApp::click(&location, "OK");
    // After OK in the location window, the Splash screen is loaded.
    EXPECT_NE(t.app().loaded<Splash>(), nullptr);
}

TEST(MainMenu, AfterChangingTheDatabaseEveryScreenWorksOnTheNewOne) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    // A card with ID 3 is written straight into the old file, and the shared patient record is
    // reopened so the card can seek it and hold an unsaved edit.
    Database::open(t.databasePath())
        ->exec("INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\") "
               "VALUES (3, 'VECCHIO', 'Anna', '1970-01-01')");
    PatientCard& oldCard = t.app().screen<PatientCard>();
    t.app().patientRecord().reopen();
    ASSERT_TRUE(oldCard.records().seek(Recordset::Index::PrimaryKey, 3));
    oldCard.findChild<QLineEdit*>("Indirizzo")->setText("Via del Vecchio 3");

    TestApp::trigger(&menu, "Modifica posizione Database");
    const QString newPath = t.folder() + "/nuovo.mdb";
    DatabaseLocation& location = t.app().screen<DatabaseLocation>();
    location.findChild<QLineEdit*>("txtPercorso")->setText(newPath);
    // The queued Yes answers the question asked when OK is clicked with the new path.
    t.dialogs().answers = {Dialogs::Answer::Yes};
    TestApp::click(&location, "OK");
    TestApp::settle();
    // The address typed into the old card before the switch must be found in the old file, so the
    // switch writes pending edits before leaving that file.
    EXPECT_EQ(Database::open(t.databasePath())
                  ->scalar("SELECT Indirizzo FROM Pazienti WHERE ID = 3")
                  .toString(),
              "Via del Vecchio 3")
        << "the old file's pending edits were written there";

    t.app().loaded<Splash>()->continueToMenu();
    TestApp::settle();
    MainMenu* newMenu = t.app().loaded<MainMenu>();
    ASSERT_NE(newMenu, nullptr);
    TestApp::click(newMenu, "Nuovo Paziente");
    PatientCard& card = t.app().screen<PatientCard>();
    // A card opened after the switch has its recordset on the new path.
    EXPECT_EQ(card.records().databaseName(), newPath);
    card.findChild<QLineEdit*>("cognome")->setText("NUOVO");
    card.findChild<QLineEdit*>("Nome")->setText("Luca");
    card.findChild<QLineEdit*>("Data di nascita")->setText("1 1 1980");
    // Going back to the menu stores the new card; the two counts then show that it went only to
    // the new file.
    TestApp::trigger(&card, "Menu");
    const auto count = [](const QString& path) {
        return Database::open(path)
            ->scalar("SELECT COUNT(*) FROM Pazienti WHERE cognome = 'NUOVO'")
            .toInt();
    };
    EXPECT_EQ(count(newPath), 1);
    EXPECT_EQ(count(t.databasePath()), 0);
    // Seeking ID 3 finds NUOVO rather than VECCHIO, which shows the card reads the new file and
    // was not left on the old one.
    ASSERT_TRUE(card.records().seek(Recordset::Index::PrimaryKey, 3));
    EXPECT_EQ(card.records().text("cognome"), "NUOVO") << "the card's ID 3 is the new file's";
}

TEST(MainMenu, HelpAboutAndCommandsNotYetAvailable) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    TestApp::trigger(&menu, "&Help");
    ManualViewer* manual = t.app().loaded<ManualViewer>();
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isVisible());
    auto* view = manual->findChild<QTextBrowser*>();
    ASSERT_NE(view, nullptr);
    // The manual is shown read-only, and its text contains a menu command's name.
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->toPlainText().contains("Nuovo Paziente")) << "the manual is in the program";
    // The manual is closed and the menu is shown again by hand before the About check.
    t.app().closeScreen(*manual);
    t.app().show(menu);

    TestApp::trigger(&menu, "&About");
    Splash* splash = t.app().loaded<Splash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(menu.isVisible());
    // The Splash's Menu button brings the menu back and makes it the active screen.
    TestApp::click(splash, "Menu");
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(t.app().activeScreen(), &menu);

    EXPECT_TRUE(TestApp::action(&menu, "&Ricettario")->isEnabled());
    EXPECT_EQ(TestApp::action(&menu, "Cerca")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST(MainMenu, ClosingTheMenuWritesTheNotesAndEnds) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    QTest::keyClicks(menu.findChild<QTextEdit*>("memo1"), "ultima nota");
    // Closing the menu window alone ends the application, and the notes typed just before are
    // stored.
    menu.close();
    TestApp::settle();
    EXPECT_TRUE(t.app().isFinished());
    EXPECT_TRUE(storedSetup(t.databasePath(), "memo1").contains("ultima nota"));
}

} // namespace
