// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/DatabaseLocation.h"
#include "shell/MainMenu.h"
#include "shell/PracticeSettings.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types into two boxes and ticks C24 on the settings window, closes it by its close box, then
// starts a second TestApp on the same folder and expects every value to come back from the
// database rather than from memory.
TEST(Settings, FieldsAreKeptAcrossARestart) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    // Triggering "&Setup" loads PracticeSettings; loaded<> gives null when a screen is not loaded,
    // hence the ASSERT before any use.
    TestApp::trigger(&menu, "&Setup");
    PracticeSettings* settings = t.app().loaded<PracticeSettings>();
    ASSERT_NE(settings, nullptr);
    // keyClicks sends real key events, so the text goes through the box's own input handling the
    // way a user's typing would, unlike setText.
    QTest::keyClicks(settings->findChild<QLineEdit*>("intest1"), "Studio Dentistico");
    QTest::keyClicks(settings->findChild<QLineEdit*>("partitaiva"), "01234567890");
    // C24 is the box that annualRecall() reports after the restart; C25 is left unticked, which is
    // why rememberPosition() must read false there.
    settings->findChild<QCheckBox*>("C24")->setChecked(true);
    // The accessible name carries the human label, which is what the conflict message in the last
    // test shows instead of the column name.
    EXPECT_EQ(settings->findChild<QLineEdit*>("partitaiva")->accessibleName(), "Partita IVA");

    // The close box closes the window: its edits are written and it loads again next time.
    settings->close();
    // settle lets the queued close events run before the window's state is read.
    TestApp::settle();
    // After the close box the screen is unloaded, not merely hidden, so loaded<> returns null and
    // the menu is shown again.
    EXPECT_EQ(t.app().loaded<PracticeSettings>(), nullptr);
    EXPECT_TRUE(menu.isVisible());
    // Every screen of the first app is closed and settled before the second app opens the same
    // folder, so nothing of the first is still open on the database.
    t.app().closeAll();
    TestApp::settle();

    // Built on the first app's folder, the second app finds the same Locdb and the same database.
    TestApp again(t.folder());
    MainMenu& menu2 = again.startToMenu();
    TestApp::trigger(&menu2, "&Setup");
    PracticeSettings& reloaded = again.app().screen<PracticeSettings>();
    EXPECT_EQ(reloaded.findChild<QLineEdit*>("intest1")->text(), "Studio Dentistico");
    EXPECT_EQ(reloaded.findChild<QLineEdit*>("partitaiva")->text(), "01234567890");
    EXPECT_TRUE(reloaded.annualRecall());
    EXPECT_FALSE(reloaded.rememberPosition());
    auto* firstLine = reloaded.findChild<QLineEdit*>("intest1");
    // The box already holds 17 characters, so 101 more would pass the column's 100; the
    // expectation is that the text stays as loaded.
    firstLine->insert(QString(101, u'x'));
    EXPECT_EQ(firstLine->text(), "Studio Dentistico") << "the column's limit of 100 holds";
}

// Ticking C25 and leaving with "Esci" stores the remember flag; the next start on the same folder
// must then go straight to the splash.
TEST(Settings, TickingRememberPositionSkipsTheLocationWindowNextTime) {
    TestApp t;
    TestApp::trigger(&t.startToMenu(), "&Setup");
    PracticeSettings& settings = t.app().screen<PracticeSettings>();
    settings.findChild<QCheckBox*>("C25")->setChecked(true);
    TestApp::click(&settings, "Esci");
    t.app().closeAll();
    TestApp::settle();

    TestApp again(t.folder());
    again.start();
    // The location window exists but is not shown, since the stored flag lets the start skip it.
    EXPECT_FALSE(again.app().screen<DatabaseLocation>().isVisible());
    EXPECT_NE(again.app().loaded<Splash>(), nullptr);
}

// Two databases exist; the user browses to the second, ticks remember and confirms, and the flag
// must land only in the chosen one.
TEST(Settings, TheSettingsEditTheDatabaseInUse) {
    // Read on the path of Locdb, the window follows when the user confirms another database.
    TestApp t;
    Database::create(t.databasePath(), t.clock().today());
    const QString other = t.folder() + "/altro.mdb";
    Database::create(other, t.clock().today());
    t.start();
    // The queued file answer is returned by the next file dialog, so "Sfoglia" picks the second
    // database.
    t.dialogs().files = {other};
    // With no flag set the start stops on the location window, which is then the active screen.
    auto* location = t.app().activeScreen();
    TestApp::click(location, "Sfoglia");
    TestApp::click(location, "Memorizza posizione DataBase");
    TestApp::click(location, "OK");
    EXPECT_EQ(t.app().screen<PracticeSettings>().databaseName(), other);
    // The ticked box is written into the newly chosen database, while the default one keeps its
    // flag at 0.
    EXPECT_EQ(Database::open(other)->scalar("SELECT C25 FROM Setup").toInt(), 1);
    EXPECT_EQ(Database::open(t.databasePath())->scalar("SELECT C25 FROM Setup").toInt(), 0);
}

// Two apps on one database each open the settings; A saves first, then B's save is checked box by
// box against what A stored.
TEST(Settings, ARefusedSaveKeepsWhatWasNotChangedElsewhereAndTheWindowOpen) {
    // Two workstations on one practice, both with the settings open.
    TestApp a;
    TestApp b;
    MainMenu& menuA = a.startToMenu();
    // B is pointed at A's database before it starts, so both workstations read and write the same
    // Setup row.
    b.shareDatabaseOf(a);
    MainMenu& menuB = b.startToMenu();
    TestApp::trigger(&menuA, "&Setup");
    TestApp::trigger(&menuB, "&Setup");
    PracticeSettings& settingsA = a.app().screen<PracticeSettings>();
    PracticeSettings& settingsB = b.app().screen<PracticeSettings>();
    // Messages from startup are cleared so the counts below see only what the saves produce.
    a.dialogs().clear();
    b.dialogs().clear();
    // Boxes are found by object name, which is the column name they edit.
    const auto box = [](PracticeSettings& settings, const char* column) {
        return settings.findChild<QLineEdit*>(column);
    };

    box(settingsA, "intest1")->setText("Studio Alfa");
    // A saves without any conflict, so no message is shown.
    TestApp::click(&settingsA, "Esci");
    EXPECT_TRUE(a.dialogs().messages.isEmpty());

    // B changes intest1, which A has changed meanwhile, and partitaiva, which nobody else touched.
    box(settingsB, "intest1")->setText("Studio Beta");
    box(settingsB, "partitaiva")->setText("01234567890");
    TestApp::click(&settingsB, "Esci");
    // One message gathers every refused box: its label and the value B typed, one per line after
    // the heading.
    ASSERT_EQ(b.dialogs().messages.size(), 1);
    const QString message = b.dialogs().messages[0].text;
    EXPECT_TRUE(message.startsWith("Questi dati sono stati modificati da un'altra postazione."))
        << message.toStdString();
    EXPECT_TRUE(message.contains("\nIntestazione, riga 1: Studio Beta")) << message.toStdString();
    EXPECT_FALSE(message.contains("intest1"));
    // partitaiva was not changed elsewhere, so it is stored and left out of the message.
    EXPECT_FALSE(message.contains("Partita IVA")) << "only the box changed elsewhere is refused";
    EXPECT_TRUE(settingsB.isVisible()) << "the window stays open";
    // The refused box now shows A's stored value, while the accepted box keeps B's value, which is
    // now stored too.
    EXPECT_EQ(box(settingsB, "intest1")->text(), "Studio Alfa") << "the stored value is shown";
    EXPECT_EQ(box(settingsB, "partitaiva")->text(), "01234567890");

    // Reading the database directly confirms the mix: A's heading and B's partita IVA.
    auto db = Database::open(a.databasePath());
    EXPECT_EQ(db->scalar("SELECT intest1 FROM Setup").toString(), "Studio Alfa");
    EXPECT_EQ(db->scalar("SELECT partitaiva FROM Setup").toString(), "01234567890");

    // Nothing is left to store: the window closes.
    b.dialogs().clear();
    // A second "Esci" finds nothing in conflict, shows no message and closes the window.
    TestApp::click(&settingsB, "Esci");
    EXPECT_TRUE(b.dialogs().messages.isEmpty());
    EXPECT_FALSE(settingsB.isVisible());
}

} // namespace
