// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/PatientCard.h"
#include "registry/PatientSearch.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/TestEngine.h"
#include "support/TwoWorkstations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The tests drive two programs, a and b, each with its own main menu, and read stored values
// through the database path that a gives.
class WorkstationsTest : public TwoWorkstations {
protected:
    // Seeks the card's rows to the ID, hides the menu and shows the card. A missing ID fails the
    // test, but the card is still returned.
    static PatientCard& openCard(TestApp& t, MainMenu* menu, qint64 id) {
        PatientCard& c = t.app().screen<PatientCard>();
        EXPECT_TRUE(c.records().seek(Recordset::Index::PrimaryKey, id));
        t.app().hide(*menu);
        t.app().show(c);
        TestApp::settle();
        return c;
    }
    // Boxes are found by object name, which the tests give as the column name with its own
    // spelling, as in PHone or CELLULARE.
    static QLineEdit* edit(PatientCard& c, const QString& column) {
        return c.findChild<QLineEdit*>(column);
    }
    // The tests store a card's edits by moving it on with Successivo, then let events settle
    // before they check.
    static void next(PatientCard& c) {
        QTest::mouseClick(c.findChild<QAbstractButton*>("Successivo"), Qt::LeftButton);
        TestApp::settle();
    }
    // Opens a new connection on each call, so it reads what the database holds and not what either
    // card shows. The column name is spliced into the SQL as a quoted identifier.
    QVariant stored(const QString& column, qint64 id) {
        return Database::open(a.databasePath())
            ->scalar("SELECT \"" + column + "\" FROM Pazienti WHERE ID = ?", {id});
    }
};

// Both cards start on row 1. Card a stores ALFA first, so b's later cognome edit is made against a
// value that is no longer stored.
TEST_F(WorkstationsTest, AnEditOfABoxChangedOnTheOtherWorkstationIsRefusedAndShown) {
    PatientCard& cardA = openCard(a, menuA, 1);
    PatientCard& cardB = openCard(b, menuB, 1);

    edit(cardA, "cognome")->setText("ALFA");
    next(cardA);
    EXPECT_TRUE(a.dialogs().messages.isEmpty());
    EXPECT_EQ(stored("cognome", 1).toString(), "ALFA");

    // The second workstation still shows the card as it was and changes the same box.
    edit(cardB, "Indirizzo")->setText("Via Seconda 2");
    edit(cardB, "cognome")->setText("BETA");
    // Only the cognome edit is refused. The Indirizzo edit is stored, and the message repeats the
    // refused value as "Cognome: BETA".
    next(cardB);
    ASSERT_EQ(b.dialogs().messages.size(), 1);
    const QString message = b.dialogs().messages[0].text;
    EXPECT_TRUE(message.startsWith(kChangedElsewhere)) << message.toStdString();
    EXPECT_TRUE(message.contains("\nCognome: BETA")) << "what could not be stored is shown again";
    EXPECT_FALSE(message.contains("Indirizzo")) << "the other box was stored";
    EXPECT_EQ(cardB.records().id(), 1) << "the card stays on its row";
    EXPECT_EQ(edit(cardB, "cognome")->text(), "ALFA") << "the stored row is shown";
    EXPECT_EQ(edit(cardB, "Indirizzo")->text(), "Via Seconda 2");
    EXPECT_EQ(stored("cognome", 1).toString(), "ALFA");
    EXPECT_EQ(stored("Indirizzo", 1).toString(), "Via Seconda 2");

    // Typed again on the updated card, the edit is stored.
    b.dialogs().clear();
    // After the refusal b shows ALFA, so BETA typed again is a change from what is stored, and it
    // goes through.
    edit(cardB, "cognome")->setText("BETA");
    next(cardB);
    EXPECT_TRUE(b.dialogs().messages.isEmpty());
    EXPECT_EQ(stored("cognome", 1).toString(), "BETA");
}

// Edits to different columns of row 2, saved one after the other from a and then b, are both kept,
// and no message is shown.
TEST_F(WorkstationsTest, EditsOfDifferentBoxesOfOneCardAreBothKept) {
    PatientCard& cardA = openCard(a, menuA, 2);
    PatientCard& cardB = openCard(b, menuB, 2);
    edit(cardA, "PHone")->setText("06 123");
    next(cardA);
    edit(cardB, "CELLULARE")->setText("333 456");
    next(cardB);
    EXPECT_TRUE(a.dialogs().messages.isEmpty());
    EXPECT_TRUE(b.dialogs().messages.isEmpty());
    EXPECT_EQ(stored("PHone", 2).toString(), "06 123");
    EXPECT_EQ(stored("CELLULARE", 2).toString(), "333 456");
}

// Three rounds, alternating a and b, add six cards. The set of their numbers is as large as the
// list only if no number came up twice.
TEST_F(WorkstationsTest, CardsAddedOnBothWorkstationsGetDistinctNumbers) {
    QList<qint64> ids;
    for (int round = 0; round < 3; ++round) {
        for (auto [t, menu] : {std::pair{&a, menuA}, std::pair{&b, menuB}}) {
            PatientCard& c = t->app().screen<PatientCard>();
            ids << c.records().addNew();
            c.records().setValue("cognome", QStringLiteral("NUOVO%1").arg(ids.size()));
            c.records().update();
        }
    }
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size());
    for (qint64 id : ids)
        EXPECT_TRUE(stored("cognome", id).toString().startsWith("NUOVO")) << id;
}

TEST_F(WorkstationsTest, AConnectionTheServerDroppedIsMadeAgainBeforeASearchAndASave) {
    // Ending a session is done with server functions, so the test runs only on the server.
    if (!testengine::onServer())
        GTEST_SKIP() << "riguarda solo il server";
    // The server ends the first workstation's session, as a restart, an administrator or an idle
    // timeout does; the next action goes through at the first try.
    const auto endSession = [this] {
        const qint64 session =
            Database::open(a.databasePath())->scalar("SELECT pg_backend_pid()").toLongLong();
        Database::open(b.databasePath())->scalar("SELECT pg_terminate_backend(?, 5000)", {session});
    };

    endSession();
    TestApp::click(menuA, "Cerca Paziente");
    auto* search = a.app().loaded<PatientSearch>();
    ASSERT_NE(search, nullptr);
    // "ese" is expected to match only card 1, ESEMPIO, and to do so at the first try, with no
    // message.
    QTest::keyClicks(search->searchBox()->lineEdit(), "ese");
    TestApp::settle();
    EXPECT_TRUE(a.dialogs().messages.isEmpty());
    ASSERT_EQ(search->lines().size(), 1);
    EXPECT_TRUE(search->lines()[0].startsWith("ESEMPIO,")) << search->lines()[0].toStdString();

    PatientCard& card = openCard(a, menuA, 1);
    edit(card, "Indirizzo")->setText("Via Nuova 3");
    // The session is ended after the address is typed and before it is saved, so the save itself
    // meets the dropped connection.
    endSession();
    next(card);
    EXPECT_TRUE(a.dialogs().messages.isEmpty());
    EXPECT_EQ(stored("Indirizzo", 1).toString(), "Via Nuova 3");
}

} // namespace
