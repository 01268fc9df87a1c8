// SPDX-License-Identifier: GPL-3.0-or-later
#include "accounting/AccountingHub.h"
#include "accounting/CashEntry.h"
#include "accounting/GeneralAccounts.h"
#include "ledger/PatientDiary.h"
#include "ledger/Summaries.h"
#include "ledger/TreatmentEntry.h"
#include "registry/PatientCard.h"
#include "shell/MainMenu.h"
#include "support/CardFixture.h"
#include "support/LedgerRows.h"
#include "support/TestEngine.h"
#include "ui/MoneyFigures.h"
#include "ui/PeriodPicker.h"
#include "ui/RecordsetTableModel.h"

#include <QLineEdit>
#include <limits>

namespace {

// Where a value is named as unreadable: the diary and the summaries show only what was charged,
// paid and invoiced, the general accounting the cash columns too.
enum class Named { Nowhere, Everywhere, AccountingOnly };

// One oddity written into the ledger, and what each screen must make of it. charged and balance
// are the totals expected once the bad rows are left out. The good row alone gives 100 charged and
// 100 − 60 = 40 still owed, hence k100 and k40 in most cases.
struct Edge {
    const char* name;
    const char* column; // where the value is written
    QVariant value;
    int rows;          // how many rows hold it
    bool fileOnly;     // a server's amount column holds whole numbers only
    const char* shown; // the grid's text of the value
    Named named;
    const char* charged; // the sum of Dovuto: "Totale dovuto", "Maturato", "Totale maturato"
    const char* balance; // charged less paid: "Deve a saldo", "Da incassare"
};

const char* const k100 = "€ 100,00";
const char* const k40 = "€ 40,00";
const char* const kOut = "Fuori limite";
// These are integers, yet they are named as unreadable like the text and floating cases, while
// their grid text stays the exact integer.
constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
constexpr qint64 kSmallest = std::numeric_limits<qint64>::min();
// The largest value a row may hold, shown as "99999999999999.9999". Each such row is readable, so
// none is named. Ten of them come to about 10^19 units, past the 64-bit maximum of about 9.22 ×
// 10^18, so the charged total and the balance read kOut.
constexpr qint64 kMostStored = Amount::kStoredLimit - 1;

// fileOnly cases are skipped on a server. The last case writes text into Prelievi instead, so only
// the general accounting names the row, and the Dovuto totals keep the good row's figures.
const Edge kEdges[] = {
    {"10^30 come testo", "Dovuto", QString("1") + QString(30, '0'), 1, true, "1e+30",
     Named::Everywhere, k100, k40},
    {"10^30", "Dovuto", 1e30, 1, true, "1e+30", Named::Everywhere, k100, k40},
    {"1e308", "Dovuto", 1e308, 1, true, "1e+308", Named::Everywhere, k100, k40},
    {"decimali", "Dovuto", 12.5, 1, true, "12.5", Named::Everywhere, k100, k40},
    {"testo", "Dovuto", QString("dodici euro"), 1, true, "dodici euro", Named::Everywhere, k100,
     k40},
    {"massimo a 64 bit", "Dovuto", kLargest, 1, false, "9223372036854775807", Named::Everywhere,
     k100, k40},
    {"minimo a 64 bit", "Dovuto", kSmallest, 1, false, "-9223372036854775808", Named::Everywhere,
     k100, k40},
    {"NULL", "Dovuto", QVariant(), 1, false, "", Named::Nowhere, k100, k40},
    {"somma oltre 64 bit", "Dovuto", kMostStored, 10, false, "99999999999999.9999", Named::Nowhere,
     kOut, kOut},
    {"prelievo", "Prelievi", QString("dodici euro"), 1, true, "dodici euro", Named::AccountingOnly,
     k100, k40},
};

class StoredAmountsTest : public CardFixture {
protected:
    // One good row of patient 3, and the rows holding the value written straight into the ledger,
    // as another program or a damaged copy could leave them. Returns the first of those.
    qint64 writeRows(const Edge& e) {
        // Each Edge starts from an empty ledger, so rows written for the previous case neither add
        // to the totals nor appear in the message.
        db->exec("DELETE FROM Fatti");
        // The good row: 100 charged, 60 paid and 50 invoiced, the figures behind every expected
        // total.
        insertLedgerRow(*db, {.date = "03/02/2026",
                              .patient = "3",
                              .dovuto = "100",
                              .pagato = "60",
                              .fatturato = "50",
                              .text = "Visita"});
        qint64 first = 0;
        for (int i = 0; i < e.rows; ++i) {
            const qint64 id =
                insertLedgerRow(*db, {.date = "04/02/2026", .patient = "3", .text = "Otturazione"});
            // The bad value is set afterwards with a plain UPDATE on the row just made, bound as a
            // parameter, so the column receives the Edge's QVariant as given.
            db->exec(QString("UPDATE Fatti SET \"%1\" = ? WHERE ID = ?").arg(e.column),
                     {e.value, id});
            // Keeps the ID of the first bad row only, the one the message and cellOf look for; a
            // zero first means none is kept yet.
            first = first ? first : id;
        }
        return first;
    }
    // A missing box is recorded as a failure and yields empty text, so the remaining checks of the
    // case still run.
    static QString text(QWidget* window, const QString& name) {
        auto* box = window->findChild<QLineEdit*>(name);
        EXPECT_TRUE(box) << name.toStdString();
        return box ? box->text() : QString();
    }
    // The ID (first column) and the text of another column of every grid line.
    static QString cellOf(const RecordsetTableModel& model, int idColumn, qint64 id, int column) {
        // Lines are matched by their ID cell rather than by position, since the order depends on
        // the screen. A missing ID records a failure and yields empty text.
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, idColumn).data().toLongLong() == id)
                return model.index(r, column).data().toString();
        ADD_FAILURE() << "no line " << id;
        return {};
    }
    // Both dates fall in February 2026, which holds the good row of 3 February and the bad rows of
    // 4 February. ASSERT_NE in this void helper leaves only the helper, so the calling test
    // carries on after a failed lookup.
    void openPeriod(const QString& command) {
        TestApp::click(menu, "Query");
        TestApp::click(t.app().loaded<AccountingHub>(), command);
        auto* picker = qobject_cast<PeriodPicker*>(t.app().activeScreen());
        ASSERT_NE(picker, nullptr);
        picker->findChild<QLineEdit*>("txtDal")->setText("01/02/2026");
        picker->findChild<QLineEdit*>("txtAl")->setText("28/02/2026");
        TestApp::click(picker, "&Visualizza");
    }
};

TEST_F(StoredAmountsTest, TheMoneyScreensShowStoredValuesAndSumTheGoodRows) {
    for (const Edge& e : kEdges) {
        SCOPED_TRACE(e.name);
        if (e.fileOnly && testengine::onServer())
            continue;
        const qint64 id = writeRows(e);
        const QString message = "Importi non leggibili nelle righe: " + QString::number(id) +
                                " (04/02/2026, Otturazione)";
        // Only the Dovuto cases are checked in the diary, summary and treatment entry grids. The
        // Prelievi case is checked in the general grid and in the cash entry window instead.
        const bool dovuto = QString(e.column) == "Dovuto";

        t.dialogs().clear();
        TestApp::trigger(&openCard(3), "&Diario");
        TestApp::settle();
        PatientDiary& diary = t.app().screen<PatientDiary>();
        ASSERT_TRUE(diary.isVisible());
        // The diary names the bad rows only when Dovuto holds an unreadable value. NULL and the
        // over-range sum give no message, and the Prelievi text is outside what the diary reads.
        EXPECT_EQ(t.dialogs().texts(),
                  e.named == Named::Everywhere ? QStringList{message} : QStringList{});
        EXPECT_EQ(text(&diary, "Totale dovuto"), e.charged);
        // Paid, invoiced and still-to-invoice stay at the good row's 60, 50 and 10 in every case,
        // since no Edge writes into those columns; 10 matches paid less invoiced.
        EXPECT_EQ(text(&diary, "Totale Pagato"), "€ 60,00");
        EXPECT_EQ(text(&diary, "Totale Fatturato"), "€ 50,00");
        EXPECT_EQ(text(&diary, "Deve a saldo"), e.balance);
        EXPECT_EQ(text(&diary, "Da fatturare"), "€ 10,00");
        if (dovuto) {
            EXPECT_EQ(cellOf(diary.grid(), PatientDiary::kIdColumn, id, 2), e.shown);
        }
        if (QString(e.charged) == kOut) {
            // An over-range total shows kOut in the box and explains it in the box's tooltip.
            EXPECT_EQ(diary.findChild<QLineEdit*>("Totale dovuto")->toolTip(),
                      moneyfigures::kOutOfRangeTip);
        }
        // The diary told once: activated again over the same rows it says nothing more.
        t.dialogs().clear();
        diary.goToMenu();
        TestApp::trigger(&openCard(3), "&Diario");
        EXPECT_TRUE(t.dialogs().texts().isEmpty());
        diary.goToMenu();

        t.dialogs().clear();
        openPeriod("Contabilità &generale");
        GeneralAccounts* accounts = t.app().loaded<GeneralAccounts>();
        ASSERT_NE(accounts, nullptr);
        // The general accounting also names the Prelievi case, so it stays silent only for NULL
        // and the over-range sum.
        EXPECT_EQ(t.dialogs().texts(),
                  e.named != Named::Nowhere ? QStringList{message} : QStringList{});
        EXPECT_EQ(accounts->total("Maturato"), e.charged);
        EXPECT_EQ(accounts->total("Incassato"), "€ 60,00");
        EXPECT_EQ(accounts->total("Fatturato"), "€ 50,00");
        // The unreadable Prelievi value is left out of its total, which stays at € 0,00.
        EXPECT_EQ(accounts->total("Prelievi"), "€ 0,00");
        EXPECT_EQ(accounts->total("Da incassare"), e.balance);
        EXPECT_EQ(accounts->total("Da fatturare"), "€ 10,00");
        EXPECT_EQ(accounts->total("Liquidità di cassa"), "€ 50,00");
        // Column 0 holds the ID here; the written column is 7 for Dovuto and 6 for Prelievi.
        EXPECT_EQ(cellOf(*accounts->model(), 0, id, dovuto ? 7 : 6), e.shown);
        TestApp::trigger(accounts, "&Menu");

        t.dialogs().clear();
        openPeriod("&Contabilità pazienti");
        Summaries* summary = t.app().loaded<Summaries>();
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(t.dialogs().texts(),
                  e.named == Named::Everywhere ? QStringList{message} : QStringList{});
        EXPECT_EQ(summary->total("Totale maturato"), e.charged);
        EXPECT_EQ(summary->total("Totale incassato"), "€ 60,00");
        EXPECT_EQ(summary->total("Totale fatturato"), "€ 50,00");
        if (dovuto) {
            // In the summaries the ID is column 6 and Dovuto is column 3, as the headers listed in
            // SummaryTest show.
            EXPECT_EQ(cellOf(*summary->model(), 6, id, 3), e.shown);
        }
        TestApp::trigger(summary, "&Menu");

        // The entry windows show the row's amount as stored.
        TreatmentEntry& entry = t.app().screen<TreatmentEntry>();
        // Both entry windows open the first bad row by ID and must show the same text the grids
        // show for it.
        ASSERT_TRUE(entry.openRow(id));
        if (dovuto) {
            EXPECT_EQ(text(&entry, "Dovuto"), e.shown);
        }
        t.app().closeScreen(entry);
        CashEntry& cash = t.app().screen<CashEntry>();
        ASSERT_TRUE(cash.openRow(id));
        if (!dovuto) {
            EXPECT_EQ(text(&cash, e.column), e.shown);
        }
        t.app().closeScreen(cash);
        // The test returns to the menu before the next Edge, so each case opens the diary from the
        // same screen.
        t.app().show(*menu);
        TestApp::settle();
    }
}

// All twelve rows hold the 64-bit maximum in Pagato, and with no treatment text each is named by
// ID and date alone. The message lists ids[0] to ids[9], never ids[10], and closes with " e altre
// 2" for the two left over. The paid total falls to € 0,00 because every row is left out.
TEST_F(StoredAmountsTest, ManyRowsAreNamedByTheFirstTen) {
    std::vector<qint64> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(insertLedgerRow(*db, {.date = "04/02/2026", .patient = "3"}));
    db->exec("UPDATE Fatti SET Pagato = ? WHERE CodicePaziente = '3'", {kLargest});
    TestApp::trigger(&openCard(3), "&Diario");
    TestApp::settle();
    ASSERT_EQ(t.dialogs().texts().size(), 1);
    const QString message = t.dialogs().texts()[0];
    EXPECT_TRUE(message.startsWith("Importi non leggibili nelle righe: " + QString::number(ids[0]) +
                                   " (04/02/2026)"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::number(ids[9]) + " (04/02/2026)"));
    EXPECT_FALSE(message.contains(QString::number(ids[10]) + " ("));
    EXPECT_TRUE(message.endsWith(" e altre 2")) << message.toStdString();
    EXPECT_EQ(text(&t.app().screen<PatientDiary>(), "Totale Pagato"), "€ 0,00");
}

} // namespace
