// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountantExports.h"

#include "accounting/AccountingHub.h"
#include "shell/MainMenu.h"
#include "store/Database.h"
#include "store/InvoiceRegister.h"
#include "support/TestApp.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using accountantexport::Kind;

// From the accounting window: last month by default, the register written into the program
// folder and printed, a period that is no period refused with nothing written.
TEST(AccountantExports, WritesAndPrintsTheRegister) {
    TestApp t;
    MainMenu& menu = t.startToMenu();
    {
        // The inner block ends this database handle's scope before the screens are driven.
        auto db = Database::open(t.databasePath());
        // Invoice 41 of 12/02/2026 with a 60 euro fee, no stamp, a 60 euro total and a traceable
        // payment; February is the default period, so the invoice falls inside it.
        invoiceregister::add(*db, {41, QDate(2026, 2, 12), 1, Amount::fromEuro(60), Amount{},
                                   Amount::fromEuro(60), true, std::nullopt});
    }
    TestApp::click(&menu, "Query");
    TestApp::click(t.app().loaded<AccountingHub>(), "&Esporta per il commercialista");
    auto* exports = t.app().loaded<AccountantExports>();
    ASSERT_NE(exports, nullptr);
    ASSERT_EQ(t.app().activeScreen(), exports);
    // The default period is the whole month before the test clock's date in March 2026, so it ends
    // on 28 February.
    EXPECT_EQ(exports->findChild<QLineEdit*>("txtDal")->text(), "01/02/2026");
    EXPECT_EQ(exports->findChild<QLineEdit*>("txtAl")->text(), "28/02/2026");

    TestApp::click(exports, "&Esporta");
    // The file name is the kind's prefix followed by both period ends written as yyyyMMdd.
    EXPECT_EQ(exports->lastFile(), t.folder() + "/Commercialista/fatture_20260201_20260228.csv");
    QFile file(exports->lastFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark and uses semicolons, CRLF line ends and decimal
    // commas; the empty tax code is an empty field, and the traceable flag is written "sì".
    EXPECT_EQ(file.readAll(), "\xEF\xBB\xBFNumero;Data;Paziente;Codice fiscale;Onorario;Bollo;"
                              "Totale;Pagamento tracciabile\r\n"
                              "41;12/02/2026;ESEMPIO Paziente;;60,00;0,00;60,00;sì\r\n");

    TestApp::click(exports, "&Stampa registro");
    const QStringList printed = t.app().lastPrintTranscript();
    EXPECT_TRUE(
        printed.filter("Registro delle fatture emesse dal 01/02/2026 al 28/02/2026").size());
    EXPECT_TRUE(printed.filter("ESEMPIO Paziente").size());

    exports->choose(Kind::Cash);
    // 31/02/2026 is not a date, so this period must be refused.
    exports->setPeriod("31/02/2026", "01/03/2026");
    // Messages are counted first so the test can require exactly one new message.
    const int messages = int(t.dialogs().messages.size());
    TestApp::click(exports, "&Esporta");
    ASSERT_EQ(t.dialogs().messages.size(), messages + 1);
    EXPECT_TRUE(t.dialogs().messages.last().text.startsWith("Scrivi il periodo"));
    // No cash file is written, not even under the name a 01/03 period would give.
    EXPECT_FALSE(QFile::exists(t.folder() + "/Commercialista/cassa_20260301_20260301.csv"));
}

} // namespace
