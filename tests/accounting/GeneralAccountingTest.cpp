// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountingHub.h"
#include "accounting/AccountsPeriodPicker.h"
#include "accounting/CashEntry.h"
#include "accounting/GeneralAccounts.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/LedgerRows.h"
#include "support/Printers.h"
#include "support/TestApp.h"
#include "ui/RecordsetTableModel.h"

#include <QAbstractItemModelTester>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Each test starts from a fresh store. show() walks the menu, the hub and the period picker, types
// both ends of the period and returns the accounts window.
class GeneralAccountingTest : public ::testing::Test {
protected:
    void SetUp() override { db = Database::create(t.databasePath(), t.clock().today()); }
    // The general accounting over a period typed on its picker.
    GeneralAccounts& show(const QString& from, const QString& to) {
        MainMenu& menu = t.startToMenu();
        TestApp::click(&menu, "Query");
        TestApp::click(t.app().loaded<AccountingHub>(), "Contabilità &generale");
        AccountsPeriodPicker* picker = t.app().loaded<AccountsPeriodPicker>();
        // EXPECT_NE is used here, not an ASSERT, because the helper returns a reference.
        EXPECT_NE(picker, nullptr);
        picker->findChild<QLineEdit*>("txtDal")->setText(from);
        picker->findChild<QLineEdit*>("txtAl")->setText(to);
        TestApp::click(picker, "&Visualizza");
        GeneralAccounts* accounts = t.app().loaded<GeneralAccounts>();
        EXPECT_NE(accounts, nullptr);
        EXPECT_EQ(t.app().activeScreen(), accounts);
        return *accounts;
    }
    TestApp t;
    std::shared_ptr<Database> db;
};

TEST_F(GeneralAccountingTest, TenTotals) {
    // This January row lies outside the February period, so it adds nothing to any total and to
    // the row count of 3.
    insertLedgerRow(*db, {.date = "31/01/2026", .patient = "3", .dovuto = "1000"});
    insertLedgerRow(*db, {.date = "01/02/2026", .patient = "3", .dovuto = "100", .pagato = "150"});
    insertLedgerRow(*db, {.date = "10/02/2026", .patient = "3", .fatturato = "200"});
    insertLedgerRow(
        *db,
        {.date = "28/02/2026", .cash = "20", .bank = "50", .deposit = "30", .withdraw = "10.5"});
    GeneralAccounts& accounts = show("01/02/2026", "28/02/2026");
    // In Fatal mode the tester stops the test as soon as the model breaks a QAbstractItemModel
    // rule while it is in use.
    QAbstractItemModelTester tester(accounts.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(accounts.findChild<QGroupBox*>("Frame1")->title(), "01/02/2026  -  28/02/2026");
    EXPECT_EQ(accounts.rowCountText(), "3");
    // Captions are matched exactly, including the double space in "Pagamenti  per banca". Da
    // fatturare can go negative, as here, while Da incassare shows zero.
    const std::pair<const char*, const char*> expected[] = {
        {"Incassato", "€ 150,00"},         {"Fatturato", "€ 200,00"},
        {"Maturato", "€ 100,00"},          {"Pagamenti  per banca", "€ 50,00"},
        {"Pagamenti contante", "€ 20,00"}, {"Versamenti", "€ 30,00"},
        {"Prelievi", "€ 10,50"},           {"Da fatturare", "-€ 50,00"},
        {"Da incassare", "€ 0,00"},        {"Liquidità di cassa", "€ 160,50"}};
    for (const auto& [caption, value] : expected)
        EXPECT_EQ(accounts.total(caption), value) << caption;

    QStringList headings;
    for (int c = 0; c < accounts.model()->columnCount(); ++c)
        headings << accounts.model()->headerData(c, Qt::Horizontal).toString();
    // The 13 headings keep their trailing spaces, and the last column's heading is empty.
    EXPECT_EQ(headings, (QStringList{"ID", "Data", "Riferimento", "Pagam Cont  ", "Pagam Banca",
                                     "Versamento  ", "Prelievo     ", "Maturato     ",
                                     "Incassato    ", "Fatturato   ", "Cognome", "Nome", ""}));
    // Over a chosen period the rows run oldest first, so 01/02 is row 0.
    EXPECT_EQ(accounts.model()->index(0, 1).data().toString(), "01/02/2026");

    TestApp::trigger(&accounts, "&Stampa");
    ASSERT_FALSE(t.app().lastPrintTranscript().isEmpty());
    // The first transcript line ends with the printed form's name.
    EXPECT_TRUE(t.app().lastPrintTranscript()[0].endsWith(" FormContab"));
}

TEST_F(GeneralAccountingTest, ToCollectIsNeverNegativeAndAnEmptyPeriodShowsZeroes) {
    insertLedgerRow(*db, {.date = "01/02/2026", .patient = "3", .dovuto = "100", .pagato = "100"});
    GeneralAccounts& accounts = show("01/02/2026", "01/02/2026");
    // Owed 100 and paid 100 leave nothing to collect, so the total shows a zero and not a negative
    // amount.
    EXPECT_EQ(accounts.total("Da incassare"), "€ 0,00");
    EXPECT_EQ(accounts.total("Maturato"), "€ 100,00");

    // &Query goes back to the picker, and the same accounts window is reused for the new period.
    TestApp::trigger(&accounts, "&Query");
    AccountsPeriodPicker* picker = t.app().loaded<AccountsPeriodPicker>();
    ASSERT_EQ(t.app().activeScreen(), picker);
    picker->findChild<QLineEdit*>("txtDal")->setText("01/01/2020");
    picker->findChild<QLineEdit*>("txtAl")->setText("31/12/2020");
    TestApp::click(picker, "&Visualizza");
    EXPECT_EQ(accounts.rowCountText(), "0");
    for (const char* sum : {"Incassato", "Fatturato", "Maturato", "Pagamenti  per banca",
                            "Pagamenti contante", "Versamenti", "Prelievi"})
        EXPECT_EQ(accounts.total(sum), "") << sum;
    for (const char* derived : {"Da fatturare", "Da incassare", "Liquidità di cassa"})
        EXPECT_EQ(accounts.total(derived), "€ 0,00") << derived;

    TestApp::trigger(&accounts, "&Menu");
    EXPECT_EQ(t.app().activeScreen(), t.app().loaded<MainMenu>());
}

TEST_F(GeneralAccountingTest, DoubleClickOpensTheLineClicked) {
    // The second row's cash amount equals the first row's ID. A click on that amount must still
    // open the second row, which shows the line is chosen by its row and not by the clicked cell's
    // value.
    const qint64 first =
        insertLedgerRow(*db, {.date = "01/02/2026", .reference = "Primo", .cash = "1"});
    // An amount that equals the first row's ID.
    const qint64 second = insertLedgerRow(
        *db, {.date = "02/02/2026", .reference = "Secondo", .cash = QString::number(first)});
    GeneralAccounts& accounts = show("01/02/2026", "02/02/2026");
    ASSERT_EQ(accounts.model()->index(1, 3).data().toString(), QString::number(first));
    const struct {
        int row;
        int column;
        qint64 opened;
    } cases[] = {{1, 3, second}, {1, 2, second}, {0, 0, first}, {0, 12, first}};
    for (const auto& c : cases) {
        accounts.openLine(accounts.model()->index(c.row, c.column));
        CashEntry* entry = t.app().loaded<CashEntry>();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(t.app().activeScreen(), entry);
        EXPECT_FALSE(accounts.isVisible());
        EXPECT_EQ(entry->records().id(), c.opened) << c.row << "," << c.column;
        TestApp::click(entry, "&Annulla");
        // Cancelling returns to the hub, so the hub is hidden and the accounts shown again before
        // the next case.
        t.app().hide(*t.app().loaded<AccountingHub>());
        t.app().show(accounts);
    }
    // Closing the accounts window leads back to the hub.
    accounts.close();
    TestApp::settle();
    EXPECT_EQ(t.app().activeScreen(), t.app().loaded<AccountingHub>());
}

} // namespace
