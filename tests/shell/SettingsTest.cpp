#include "shell/FormDB.h"
#include "shell/frmInizio.h"
#include "shell/frmInput.h"
#include "shell/frmSplash.h"
#include "store/Database.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Settings, FieldsAreKeptAcrossARestart) {
    TestApp t;
    frmInizio& menu = t.startToMenu();
    TestApp::trigger(&menu, "&Setup");
    frmInput* settings = t.app().loaded<frmInput>();
    ASSERT_NE(settings, nullptr);
    QTest::keyClicks(settings->findChild<QLineEdit*>("intest1"), "Studio Dentistico");
    QTest::keyClicks(settings->findChild<QLineEdit*>("partitaiva"), "01234567890");
    settings->findChild<QCheckBox*>("C24")->setChecked(true);
    EXPECT_EQ(settings->findChild<QLineEdit*>("partitaiva")->accessibleName(), "Partita IVA");

    // The close box closes the window: its edits are written and it loads again next time.
    settings->close();
    TestApp::settle();
    EXPECT_EQ(t.app().loaded<frmInput>(), nullptr);
    EXPECT_TRUE(menu.isVisible());
    t.app().closeAll();
    TestApp::settle();

    TestApp again(t.folder());
    frmInizio& menu2 = again.startToMenu();
    TestApp::trigger(&menu2, "&Setup");
    frmInput& reloaded = again.app().screen<frmInput>();
    EXPECT_EQ(reloaded.findChild<QLineEdit*>("intest1")->text(), "Studio Dentistico");
    EXPECT_EQ(reloaded.findChild<QLineEdit*>("partitaiva")->text(), "01234567890");
    EXPECT_TRUE(reloaded.annualRecall());
    EXPECT_FALSE(reloaded.rememberPosition());
    EXPECT_EQ(reloaded.findChild<QLineEdit*>("intest1")->maxLength(), 100);
}

TEST(Settings, TickingRememberPositionSkipsTheLocationWindowNextTime) {
    TestApp t;
    TestApp::trigger(&t.startToMenu(), "&Setup");
    frmInput& settings = t.app().screen<frmInput>();
    settings.findChild<QCheckBox*>("C25")->setChecked(true);
    TestApp::click(&settings, "Esci");
    t.app().closeAll();
    TestApp::settle();

    TestApp again(t.folder());
    again.start();
    EXPECT_FALSE(again.app().screen<FormDB>().isVisible());
    EXPECT_NE(again.app().loaded<frmSplash>(), nullptr);
}

TEST(Settings, TheSettingsEditTheDatabaseInUse) {
    // Read on the path of Locdb, the window follows when the user confirms another database.
    TestApp t;
    Database::create(t.databasePath(), t.clock().today());
    const QString other = t.folder() + "/altro.mdb";
    Database::create(other, t.clock().today());
    t.start();
    t.dialogs().files = {other};
    auto* location = t.app().activeScreen();
    TestApp::click(location, "Sfoglia");
    TestApp::click(location, "Memorizza posizione DataBase");
    TestApp::click(location, "OK");
    EXPECT_EQ(t.app().screen<frmInput>().databaseName(), other);
    EXPECT_EQ(Database::open(other)->scalar("SELECT C25 FROM Setup").toInt(), 1);
    EXPECT_EQ(Database::open(t.databasePath())->scalar("SELECT C25 FROM Setup").toInt(), 0);
}

} // namespace
