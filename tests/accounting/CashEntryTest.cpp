// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/CashEntry.h"
#include "accounting/AccountingHub.h"
#include "accounting/GeneralAccounts.h"
#include "common/ItalianFormats.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "support/LedgerRows.h"
#include "support/Printers.h"
#include "support/TestApp.h"
#include "ui/EntryChecks.h"
#include "ui/RecordsetTableModel.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh store with two Fatti rows: an older cash row withdrawing 5 on 01/03, and
// a treatment row for patient 1 owing 80 on 02/03. The fixture then walks the menu to the
// accounting hub.
class CashEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::create(t.databasePath(), t.clock().today());
        older = insertLedgerRow(*db, {.date = "01/03/2026", .withdraw = "5"});
        treatment = insertLedgerRow(*db, {.date = "02/03/2026",
                                          .patient = "1",
                                          .dovuto = "80",
                                          .text = "16:  Otturazione",
                                          .surname = "ESEMPIO"});
        menu = &t.startToMenu();
        TestApp::click(menu, "Query");
        select = t.app().loaded<AccountingHub>();
        ASSERT_NE(select, nullptr);
        // Start-up messages are cleared so that each test sees only the messages it causes.
        t.dialogs().clear();
    }
    // EXPECT_NE is used instead of ASSERT_NE because gtest's ASSERT macros can only be used in
    // functions that return void.
    CashEntry& openNewRow() {
        TestApp::click(select, "&Inserimento dati");
        CashEntry* entry = t.app().loaded<CashEntry>();
        EXPECT_NE(entry, nullptr);
        return *entry;
    }
    // A box's object name is the Fatti column it edits, so tests can read the same name back
    // through SQL.
    static QLineEdit* box(CashEntry& entry, const QString& column) {
        return entry.findChild<QLineEdit*>(column);
    }
    // The row count shows whether a save added exactly one row and whether a cancel added none.
    qint64 rows() { return db->scalar("SELECT COUNT(*) FROM Fatti").toLongLong(); }

    TestApp t;
    std::shared_ptr<Database> db;
    MainMenu* menu = nullptr;
    AccountingHub* select = nullptr;
    qint64 older = 0;
    qint64 treatment = 0;
};

TEST_F(CashEntryTest, NewRowIsSavedAndTopsTheGeneralAccounting) {
    CashEntry& entry = openNewRow();
    EXPECT_EQ(t.app().activeScreen(), &entry);
    // A new row's date defaults to the clock's day, and the focus starts on the reference box.
    EXPECT_EQ(box(entry, "Data")->text(), "05/03/2026");
    EXPECT_EQ(entry.focusWidget(), box(entry, "Riferimento"));
    QTest::keyClicks(box(entry, "Riferimento"), "Fornitura guanti");
    // The dot is the accepted decimal separator. The store keeps amounts times 10000, so 200.50
    // becomes 2005000.
    QTest::keyClicks(box(entry, "Prelievi"), "200.50");
    TestApp::click(&entry, "&Salva ");
    EXPECT_TRUE(t.dialogs().messages.isEmpty()) << t.dialogs().texts().join('|').toStdString();

    const qint64 id = db->scalar("SELECT MAX(ID) FROM Fatti").toLongLong();
    // The four CASE flags come out as 1111 because a cash row leaves the patient, owed, paid and
    // invoiced columns null.
    EXPECT_EQ(db->scalar("SELECT Riferimento || '|' || Prelievi || '|' || DateDiffer || '|' || "
                         "Data || '|' || CASE WHEN CodicePaziente IS NULL THEN 1 ELSE 0 END || "
                         "CASE WHEN Dovuto IS NULL THEN 1 ELSE 0 END || CASE WHEN Pagato IS NULL "
                         "THEN 1 ELSE 0 END || CASE WHEN Fatturato IS NULL THEN 1 ELSE 0 END "
                         "FROM Fatti WHERE ID = ?",
                         {id})
                  .toString(),
              "Fornitura guanti|2005000|24170|2026-03-05|1111");
    GeneralAccounts* accounts = t.app().loaded<GeneralAccounts>();
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(t.app().activeScreen(), accounts);
    EXPECT_FALSE(entry.isVisible());
    // Saving opens the general accounts newest first: the new 05/03 row is row 0, the 02/03
    // treatment row is row 1 and the 01/03 row is row 2.
    EXPECT_EQ(accounts->model()->index(0, 0).data().toString(), QString::number(id));
    EXPECT_EQ(accounts->model()->index(2, 0).data().toString(), QString::number(older));

    // The sub-menu clears the newest-first order.
    accounts->close();
    // Pending events are processed so that closing the window has fully taken effect before the
    // check.
    TestApp::settle();
    EXPECT_EQ(t.app().activeScreen(), select);
    // Returning to the hub resets the newest-first order for the next time the accounts open.
    EXPECT_FALSE(entry.newestFirst());
}

// Each case types into one box and then has it checked either by moving the pointer or by saving.
// A pointer check empties the rejected box, while a rejected save keeps the typed text.
TEST_F(CashEntryTest, TypedValuesAreCheckedAndNothingIsLost) {
    enum class When { Pointer, Save };
    const struct {
        const char* column;
        const char* typed;
        When when;
        // For example, "1,5" gets the comma message both ways, but the box is left empty after a
        // pointer check and still holds "1,5" after a save.
        const char* message; // empty: accepted
        const char* left;    // what the box holds afterwards
    } cases[] = {
        {"PagamentiCtn", "1,5", When::Pointer, "comma", ""},
        {"PagamentiCtn", "1,5", When::Save, "comma", "1,5"},
        {"PagamentiCtn", "1.5", When::Save, "", ""},
        {"Data", "31/02/2005", When::Pointer, "date", ""},
        {"Data", "31/02/2005", When::Save, "date", "31/02/2005"},
        {"Data", "", When::Save, "date", ""},
        {"versamentoCC", "123456789012345", When::Save, "characters", "123456789012345"},
        {"versamentoCC", "0.00001", When::Save, "characters", "0.00001"},
        {"PagamentiBanca", "12abc", When::Pointer, "characters", ""},
        {"Riferimento", "1,5 abc", When::Pointer, "", "1,5 abc"},
    };
    // A key missing from this map, such as the empty message key, gives an empty QString, which
    // the loop reads as "accepted".
    const QHash<QString, QString> messages = {{"comma", EntryChecks::kComma},
                                              {"date", EntryChecks::kBadDate},
                                              {"characters", EntryChecks::kBadCharacters}};
    for (const auto& c : cases) {
        const std::string label = std::string(c.column) + " " + c.typed;
        // Each case starts from a new row so that no typed value carries over to the next case.
        CashEntry& entry = openNewRow();
        const qint64 before = rows();
        t.dialogs().clear();
        QLineEdit* edit = box(entry, c.column);
        edit->setText(c.typed);
        // A pointer case only moves the pointer over the window, and the test expects that alone
        // to run the check.
        if (c.when == When::Pointer)
            TestApp::movePointer(entry.centralWidget());
        else
            TestApp::click(&entry, "&Salva ");
        const QString expected = messages.value(c.message);
        if (expected.isEmpty()) {
            EXPECT_TRUE(t.dialogs().messages.isEmpty()) << label;
        } else {
            ASSERT_EQ(t.dialogs().texts(), QStringList{expected}) << label;
            EXPECT_EQ(t.dialogs().messages[0].title, "Corvella");
            EXPECT_EQ(edit->text(), c.left) << label;
            // After any rejection the focus goes back to the box that was rejected.
            EXPECT_EQ(entry.focusWidget(), edit) << label;
        }
        // Only the "1.5" save case reaches this branch: it adds one row whose PagamentiCtn is 1.5
        // times 10000 = 15000.
        if (c.when == When::Save && expected.isEmpty()) {
            EXPECT_EQ(rows(), before + 1) << label;
            EXPECT_EQ(db->scalar("SELECT PagamentiCtn FROM Fatti ORDER BY ID DESC").toLongLong(),
                      15000);
        } else {
            EXPECT_EQ(rows(), before) << label;
            EXPECT_TRUE(entry.isVisible()) << label;
            // A rejected value leaves the window open, and cancelling throws the unsaved row away.
            TestApp::click(&entry, "&Annulla");
        }
        // The hub is shown again because the next case's openNewRow clicks its button.
        t.app().show(*select);
    }
}

TEST_F(CashEntryTest, AnEmptiedAmountKeepsTheWindowAndTheRow) {
    // The window is opened directly on an existing row rather than through the hub.
    CashEntry& entry = t.app().screen<CashEntry>();
    ASSERT_TRUE(entry.openRow(older));
    EXPECT_EQ(box(entry, "Prelievi")->text(), "5");
    box(entry, "Prelievi")->clear();
    TestApp::click(&entry, "&Salva ");
    // Emptying a stored amount is refused on save. The row keeps 5 times 10000 = 50000, and the
    // focus returns to the emptied box.
    EXPECT_EQ(t.dialogs().texts(), QStringList{EntryChecks::kCannotStore});
    EXPECT_TRUE(entry.isVisible());
    EXPECT_EQ(entry.focusWidget(), box(entry, "Prelievi"));
    EXPECT_EQ(db->scalar("SELECT Prelievi FROM Fatti WHERE ID = ?", {older}).toLongLong(), 50000);
}

TEST_F(CashEntryTest, CancelAndDelete) {
    // "&Annulla" on a new row stores nothing and returns to the sub-menu.
    CashEntry& entry = openNewRow();
    box(entry, "Riferimento")->setText("Affitto");
    box(entry, "PagamentiBanca")->setText("900");
    const qint64 before = rows();
    TestApp::click(&entry, "&Annulla");
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(t.app().activeScreen(), select);
    // Cancelling a new row closes the window, so it is no longer loaded.
    EXPECT_EQ(t.app().loaded<CashEntry>(), nullptr) << "the window is closed";

    // "Cancella" asks; No keeps the row, Yes deletes it.
    CashEntry& again = t.app().screen<CashEntry>();
    ASSERT_TRUE(again.openRow(older));
    // No answer is queued for this question, and the test expects the row to stay.
    TestApp::click(&again, "Cancella");
    EXPECT_EQ(t.dialogs().messages.last().text, "Cancellare tutti i dati inseriti?");
    EXPECT_EQ(t.dialogs().messages.last().title, "Attenzione!");
    EXPECT_EQ(rows(), before);
    // A Yes is queued for the next question, so the second press deletes the row.
    t.dialogs().answers << Dialogs::Answer::Yes;
    TestApp::click(&again, "Cancella");
    EXPECT_EQ(rows(), before - 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Fatti WHERE ID = ?", {older}).toInt(), 0);
    EXPECT_EQ(t.app().activeScreen(), select);
}

// The treatment row's four cash boxes show empty. Saving 30 into versamentoCC stores 300000 and
// leaves the patient, surname, owed amount 800000 and treatment text as they were.
TEST_F(CashEntryTest, TreatmentRowKeepsItsPatientColumns) {
    CashEntry& entry = t.app().screen<CashEntry>();
    ASSERT_TRUE(entry.openRow(treatment));
    EXPECT_EQ(box(entry, "Data")->text(), "02/03/2026");
    for (const char* column : {"PagamentiCtn", "PagamentiBanca", "versamentoCC", "Prelievi"})
        EXPECT_EQ(box(entry, column)->text(), "") << column;
    box(entry, "versamentoCC")->setText("30");
    TestApp::click(&entry, "&Salva ");
    EXPECT_EQ(db->scalar("SELECT CodicePaziente || '|' || Cognome || '|' || Dovuto || '|' || "
                         "\"Prestazione eseguita\" || '|' || versamentoCC FROM Fatti WHERE ID = ?",
                         {treatment})
                  .toString(),
              "1|ESEMPIO|800000|16:  Otturazione|300000");
}

} // namespace
