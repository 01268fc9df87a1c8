// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/CallerLookup.h"
#include "registry/PatientCard.h"
#include "registry/PatientList.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/Printers.h"
#include "support/TestApp.h"
#include "ui/RecordsetTableModel.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two rows are already there, "ESEMPIO" and "PROVA", as the grid shows. The three cards added here
// bring the total to 5. "bianchi" is lower-case to test sort order across case. Two of the mobile
// numbers contain "1234" and one does not.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::create(t.databasePath(), t.clock().today());
        const char* cards[][4] = {{"3", "bianchi", "Mario", "333 1234567"},
                                  {"4", "Verdi", "Anna", "347 7654321"},
                                  {"5", "ALBERTI", "Luca", "339 1234000"}};
        for (const auto& c : cards)
            db->exec("INSERT INTO Pazienti (ID, cognome, Nome, CELLULARE, \"Data di nascita\") "
                     "VALUES (?, ?, ?, ?, '1980-01-01')",
                     {QString(c[0]).toInt(), c[1], c[2], c[3]});
        // Row 3 alone gets a home number. It serves as a cell that is a number but no card's ID.
        db->exec("UPDATE Pazienti SET PHone = '0612345' WHERE ID = 3");
        menu = &t.startToMenu();
        t.dialogs().clear();
    }
    // Collects the display text of column c down every row, in the grid's current order.
    QStringList column(PatientList& list, int c) {
        QStringList texts;
        for (int r = 0; r < list.model()->rowCount(); ++r)
            texts << list.model()->index(r, c).data().toString();
        return texts;
    }
    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
};

TEST_F(ListTest, GridSortsAndOpensCards) {
    TestApp::click(menu, "Elenco Pazienti");
    PatientList* list = t.app().loaded<PatientList>();
    ASSERT_NE(list, nullptr);
    // With Fatal mode, any inconsistent model signal during the sorts below aborts the test.
    QAbstractItemModelTester tester(list->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(list->findChild<QLabel*>("lblTotale")->text(), "5");
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), "ID");
    // The grid starts in ID order, 1 to 5.
    EXPECT_EQ(column(*list, 1), (QStringList{"ESEMPIO", "PROVA", "bianchi", "Verdi", "ALBERTI"}));

    // Sorting applies to the column of the current index, here the surnames.
    list->grid()->setCurrentIndex(list->model()->index(0, 1));
    TestApp::trigger(list, "&Crescente");
    // The ascending order ignores case: "bianchi" sorts between "ALBERTI" and "ESEMPIO".
    EXPECT_EQ(column(*list, 1), (QStringList{"ALBERTI", "bianchi", "ESEMPIO", "PROVA", "Verdi"}));
    TestApp::trigger(list, "&Decrescente");
    EXPECT_EQ(column(*list, 1), (QStringList{"Verdi", "PROVA", "ESEMPIO", "bianchi", "ALBERTI"}));
    EXPECT_EQ(db->scalar("SELECT cognome FROM Pazienti WHERE ID = 1").toString(), "ESEMPIO")
        << "sorting changes the grid only";

    // After the descending sort, row 0 is Verdi. Its surname cell opens nothing, while its ID
    // cell, 4, opens the card on row 4 and hides the list.
    list->openCell(list->model()->index(0, 1));
    EXPECT_TRUE(list->isVisible()) << "a cell that is not a number opens nothing";
    // The row is found by surname because sorting has moved it; column 3 holds the home number.
    const QModelIndex phone = list->model()->index(column(*list, 1).indexOf("bianchi"), 3);
    ASSERT_EQ(phone.data().toString(), "0612345");
    list->openCell(phone);
    EXPECT_TRUE(list->isVisible()) << "a number that is no card's ID opens nothing";
    EXPECT_TRUE(t.app().screen<PatientCard>().records().hasCurrent()) << "the card keeps its row";
    list->openCell(list->model()->index(0, 0));
    PatientCard& card = t.app().screen<PatientCard>();
    EXPECT_EQ(t.app().activeScreen(), &card);
    EXPECT_EQ(card.records().id(), 4);
    EXPECT_FALSE(list->isVisible());

    // "Elenco" on the card brings back the same list screen.
    TestApp::trigger(&card, "Elenco");
    EXPECT_EQ(t.app().activeScreen(), list);
    TestApp::trigger(list, "&Stampa");
    ASSERT_FALSE(t.app().lastPrintTranscript().isEmpty());
    EXPECT_TRUE(t.app().lastPrintTranscript()[0].endsWith(" frmElenco"));
    TestApp::click(list, "Menu");
    EXPECT_TRUE(menu->isVisible());
}

// The mobile box shows a prompt that is cleared by the first click. The search matches a part of
// the number: "1234" finds two rows, bianchi first, then ALBERTI. Successivo stops at the last
// match.
TEST_F(ListTest, CallerLookupFindsByPartOfANumber) {
    CallerLookup& lookup = t.app().screen<CallerLookup>();
    t.app().show(lookup);
    EXPECT_EQ(lookup.findChild<QLineEdit*>("Nome")->text(), "");
    QLineEdit* mobile = lookup.findChild<QLineEdit*>("txtCellulare");
    EXPECT_EQ(mobile->text(), "Inserisci Numero Telefono Mobile");
    QTest::mouseClick(mobile, Qt::LeftButton);
    EXPECT_EQ(mobile->text(), "");
    QTest::keyClicks(mobile, "1234");
    QTest::mouseClick(lookup.findChild<QAbstractButton*>("StartCellulare"), Qt::LeftButton);
    EXPECT_EQ(lookup.records().recordCount(), 2);
    EXPECT_EQ(lookup.findChild<QLineEdit*>("cognome")->text(), "bianchi");
    QTest::mouseClick(lookup.findChild<QAbstractButton*>("Successivo"), Qt::LeftButton);
    EXPECT_EQ(lookup.findChild<QLineEdit*>("cognome")->text(), "ALBERTI");
    EXPECT_EQ(lookup.findChild<QLineEdit*>("CELLULARE")->text(), "339 1234000");
    QTest::mouseClick(lookup.findChild<QAbstractButton*>("Successivo"), Qt::LeftButton);
    EXPECT_EQ(lookup.findChild<QLineEdit*>("cognome")->text(), "ALBERTI");

    // A search text containing an apostrophe finds nothing, raises no message and leaves the boxes
    // empty.
    mobile->setText("99'9");
    QTest::mouseClick(lookup.findChild<QAbstractButton*>("StartCellulare"), Qt::LeftButton);
    EXPECT_EQ(lookup.records().recordCount(), 0);
    EXPECT_EQ(lookup.findChild<QLineEdit*>("cognome")->text(), "");
    EXPECT_TRUE(t.dialogs().messages.isEmpty());

    // The home-number search finds the PROVA row.
    QLineEdit* home = lookup.findChild<QLineEdit*>("txtFisso");
    home->setText("0000002");
    QTest::mouseClick(lookup.findChild<QAbstractButton*>("StartFisso"), Qt::LeftButton);
    EXPECT_EQ(lookup.findChild<QLineEdit*>("cognome")->text(), "PROVA");
    // "ESCI" returns to the screen named "FormSelect" and hides the lookup.
    TestApp::click(&lookup, "ESCI");
    EXPECT_EQ(t.app().activeScreen()->objectName(), "FormSelect");
    EXPECT_FALSE(lookup.isVisible());
}

} // namespace
