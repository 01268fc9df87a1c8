// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountingHub.h"
#include "ledger/Summaries.h"
#include "ledger/SummaryPeriodPicker.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "support/LedgerRows.h"
#include "support/Printers.h"
#include "support/TestApp.h"
#include "ui/RecordsetTableModel.h"

#include <QAbstractItemModelTester>
#include <QGroupBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The ledger rows are: 9 February, before every period; a on 10 February; a cash row with no
// patient on 1 March; b on 12 March; an invoice on 13 March; and a 999 invoiced row of 12 March
// whose day number is "-". In the first period, charged is a's 100, paid is 60 + 40 = 100 and
// invoiced is b's 100, and the 999 row adds nothing.
TEST(Summary, PeriodRowsAndTotals) {
    TestApp t;
    auto db = Database::create(t.databasePath(), t.clock().today());
    insertLedgerRow(*db, {.date = "09/02/2005", .patient = "3", .dovuto = "1000"});
    const qint64 a = insertLedgerRow(*db, {.date = "10/02/2005",
                                           .patient = "3",
                                           .dovuto = "100",
                                           .pagato = "60",
                                           .surname = "ROSSI"});
    const qint64 b = insertLedgerRow(
        *db, {.date = "12/03/2005", .patient = "4", .pagato = "40", .fatturato = "100"});
    const qint64 cash = insertLedgerRow(*db, {.date = "01/03/2005", .withdraw = "200"});
    // Invoices count in the period of their date once they carry a day number.
    const qint64 invoice = insertLedgerRow(*db, {.date = "13/03/2005",
                                                 .patient = "4",
                                                 .fatturato = "80",
                                                 .text = "Emessa fattura - num.: 7 importo: 80"});
    insertLedgerRow(*db,
                    {.date = "12/03/2005", .patient = "4", .fatturato = "999", .dayNumber = "-"});
    MainMenu& menu = t.startToMenu();

    const struct {
        const char* from;
        const char* to;
        const char* charged;
        const char* paid;
        const char* invoiced;
        // IDs are read from column 6 of the grid, in the order shown.
        QList<qint64> ids; // newest day first, entry order within a day
    } cases[] = {
        {"10/02/2005", "12/03/2005", "€ 100,00", "€ 100,00", "€ 100,00", {b, cash, a}},
        {"12/03/2005", "13/03/2005", "€ 0,00", "€ 40,00", "€ 180,00", {invoice, b}},
        {"01/03/2005", "01/03/2005", "€ 0,00", "€ 0,00", "€ 0,00", {cash}},
        {"01/01/2010", "31/12/2010", "", "", "", {}},
    };
    // The second period adds the 13 March invoice to b's 100, for 180. The third holds only the
    // cash row and still gives zeroed totals. The empty year 2010 leaves the totals blank and the
    // row count at 0.
    for (const auto& c : cases) {
        TestApp::click(&menu, "Query");
        TestApp::click(t.app().loaded<AccountingHub>(), "&Contabilità pazienti");
        SummaryPeriodPicker* picker = t.app().loaded<SummaryPeriodPicker>();
        ASSERT_NE(picker, nullptr);
        picker->findChild<QLineEdit*>("txtDal")->setText(c.from);
        picker->findChild<QLineEdit*>("txtAl")->setText(c.to);
        TestApp::click(picker, "&Visualizza");
        Summaries* list = t.app().loaded<Summaries>();
        ASSERT_NE(list, nullptr) << c.from;
        EXPECT_EQ(t.app().activeScreen(), list);
        // Fatal mode aborts at the first breach of Qt's model rules while the tester watches the
        // model.
        QAbstractItemModelTester tester(list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The frame title joins the two dates with "  -  ".
        EXPECT_EQ(list->findChild<QGroupBox*>("Frame1")->title(), QString(c.from) + "  -  " + c.to);
        EXPECT_EQ(list->total("Totale maturato"), c.charged) << c.from;
        EXPECT_EQ(list->total("Totale incassato"), c.paid) << c.from;
        EXPECT_EQ(list->total("Totale fatturato"), c.invoiced) << c.from;
        EXPECT_EQ(list->total("Totale righe:"), QString::number(c.ids.size())) << c.from;
        QList<qint64> ids;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            ids << list->model()->index(r, 6).data().toLongLong();
        EXPECT_EQ(ids, c.ids) << c.from;
        TestApp::trigger(list, "&Menu");
        EXPECT_EQ(t.app().activeScreen(), &menu);
        // Leaving destroys the summary screen, so every case gets a new Summaries with its own
        // model.
        EXPECT_EQ(t.app().loaded<Summaries>(), nullptr) << "closed when left";
    }
}

TEST(Summary, GridAndPrint) {
    TestApp t;
    auto db = Database::create(t.databasePath(), t.clock().today());
    insertLedgerRow(*db,
                    {.date = "04/03/2026", .patient = "3", .dovuto = "12.5", .surname = "ROSSI"});
    MainMenu& menu = t.startToMenu();
    TestApp::click(&menu, "Query");
    TestApp::click(t.app().loaded<AccountingHub>(), "&Contabilità pazienti");
    // "Ultimi sette giorni" chooses the period itself, so the 4 March 2026 row must fall within
    // the test clock's last seven days.
    TestApp::click(t.app().loaded<SummaryPeriodPicker>(), "Ultimi sette giorni");
    Summaries* list = t.app().loaded<Summaries>();
    ASSERT_NE(list, nullptr);
    QStringList headers, first;
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        headers << list->model()->headerData(c, Qt::Horizontal).toString();
        first << list->model()->index(0, c).data().toString();
    }
    // The grid has ten columns, with ID at 6. The first row shows the stored 12.5 as plain text,
    // and Nome is empty since the row sets only the surname.
    EXPECT_EQ(headers, (QStringList{"Data", "Nome", "Cognome", "Dovuto", "Pagato", "Fatturato",
                                    "ID", "CodicePaziente", "Prestazione eseguita", "DateDiffer"}));
    EXPECT_EQ(first.mid(0, 4), (QStringList{"04/03/2026", "", "ROSSI", "12.5"}));
    TestApp::trigger(list, "&Stampa");
    // Printing is checked through the app's transcript rather than through a printer.
    const QStringList printed = t.app().lastPrintTranscript();
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_TRUE(printed[0].endsWith(" FormList")) << printed[0].toStdString();
}

} // namespace
