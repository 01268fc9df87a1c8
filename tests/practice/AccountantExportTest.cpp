// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/AccountantExport.h"

#include "practice/PatientImport.h"
#include "store/Database.h"
#include "store/InvoiceRegister.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using accountantexport::Kind;

// A fixed today for TempDatabase, so the ledger and the cards are built alike on every run.
const QDate kToday(2026, 3, 5);

// What a file holds, read back by the program's CSV reader.
csv::Table readBack(const QByteArray& bytes) {
    const csv::ReadResult read = csv::read(bytes);
    EXPECT_TRUE(read.table) << read.problem.toStdString();
    if (!read.table)
        return {};
    EXPECT_EQ(read.table->separator, ';');
    EXPECT_EQ(read.table->encoding, csv::Encoding::Utf8WithBom);
    return *read.table;
}

// The flag beside each text decides whether it is neutralised. Flagged cells such as "-12,50" are
// written as given. Unflagged text starting with "=", "+", "-", "@" or a tab gets a leading
// apostrophe.
TEST(ItalianSheet, QuotesWhatNeedsItAndNeutralisesFormulas) {
    const QList<QList<csv::Cell>> rows = {
        {{"Testo", true}, {"Valore", true}},
        {{"=1+1", false}, {"-12,50", true}},
        {{"+39 333", false}, {"@SUM(A1)", false}},
        {{"-x", false}, {"\tcmd", false}},
        {{"a;b \"c\"", false}, {"riga\nnuova", false}},
        {{"Città", false}, {"", false}},
    };
    const QByteArray bytes = csv::italianSheet(rows);
    // The expected bytes fix the byte order mark before the header and CRLF at the end of each
    // row.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFTesto;Valore\r\n'=1+1;-12,50\r\n"));
    const csv::Table table = readBack(bytes);
    EXPECT_EQ(table.header, QStringList({"Testo", "Valore"}));
    // The apostrophe stays in the text read back. The semicolon, quotes and newline of the "a;b"
    // row survive the round trip, so they must have been quoted on writing.
    EXPECT_EQ(table.rows, QList<QStringList>({{"'=1+1", "-12,50"},
                                              {"'+39 333", "'@SUM(A1)"},
                                              {"'-x", "'\tcmd"},
                                              {"a;b \"c\"", "riga\nnuova"},
                                              {"Città", ""}}));
}

class AccountantExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Database& db = temp.db();
        // A formula in patient 2's tax code, to see it neutralised in the invoice register.
        db.exec("UPDATE Pazienti SET CodFiscalePaz = '=HYPERLINK(1)' WHERE ID = 2");
        temp.addLedgerRow("1", "03/02/2026", "120", "100", "100");
        // A row with no patient, which the next statement turns into a deposit. The cash export
        // shows its 5000000 as 500,00.
        temp.addLedgerRow("", "04/02/2026", {}, {}, {});
        db.exec("UPDATE Fatti SET Riferimento = 'Versamento', versamentoCC = 5000000 WHERE "
                "COALESCE(CodicePaziente, '') = ''");
        // This row is dated 1 January, outside from–to, so its 80 appears in no export.
        temp.addLedgerRow("2", "01/01/2026", "80", {}, {}); // before the period
        // Invoice 7 has a 98 euro fee, a stamp of 20000 and a total of 1000000, which read back as
        // 2,00 and 100,00, so stored units are ten-thousandths of a euro. Invoice 8 has a fee of
        // 12345, which reads back as 1,2345.
        invoiceregister::add(db, {7, QDate(2026, 2, 3), 1, Amount::fromEuro(98), Amount{20000},
                                  Amount{1000000}, true, std::nullopt});
        invoiceregister::add(db, {8, QDate(2026, 2, 10), 2, Amount{12345}, Amount{}, Amount{12345},
                                  std::nullopt, std::nullopt});
    }
    // Writes the kind's file into the temp folder under the name from nameOf. The count returned
    // by write must equal the rows read back; a failed write gives -1 in that comparison.
    csv::Table exported(Kind kind) {
        const QString path = temp.folder() + "/" + accountantexport::nameOf(kind) + ".csv";
        QString error;
        const std::optional<int> written =
            accountantexport::write(temp.db(), kind, from, to, path, &error);
        EXPECT_TRUE(written) << error.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const csv::Table table = readBack(file.readAll());
        EXPECT_EQ(written.value_or(-1), table.rows.size());
        return table;
    }
    TempDatabase temp{kToday};
    const QDate from{2026, 2, 1};
    const QDate to{2026, 2, 28};
};

TEST_F(AccountantExportTest, EachFileReadsBackAsTheScreensShowIt) {
    const csv::Table invoices = exported(Kind::Invoices);
    EXPECT_EQ(invoices.header,
              QStringList({"Numero", "Data", "Paziente", "Codice fiscale", "Onorario", "Bollo",
                           "Totale", "Pagamento tracciabile"}));
    // The fee of invoice 8 keeps all four decimals rather than being rounded. An unknown payment
    // kind reads "non noto", and the formula tax code carries its apostrophe.
    EXPECT_EQ(invoices.rows,
              QList<QStringList>(
                  {{"7", "03/02/2026", "ESEMPIO Paziente", "", "98,00", "2,00", "100,00", "sì"},
                   {"8", "10/02/2026", "PROVA Scheda", "'=HYPERLINK(1)", "1,2345", "0,00", "1,2345",
                    "non noto"}}));

    // Only patient 1's row of 3 February appears in the ledger file; the no-patient row goes to
    // the cash file instead.
    EXPECT_EQ(exported(Kind::Ledger).rows,
              QList<QStringList>({{"03/02/2026", "", "", "120,00", "100,00", "100,00"}}));
    EXPECT_EQ(exported(Kind::Cash).rows,
              QList<QStringList>({{"04/02/2026", "Versamento", "", "", "500,00", ""}}));

    const csv::Table totals = exported(Kind::Totals);
    QStringList figures;
    for (const QStringList& row : totals.rows)
        figures << row.join('=');
    // The totals are label-value rows, joined here as label=value. Righe counts the two February
    // rows. Da incassare is charged less paid, 120 − 100 = 20, and Da fatturare is paid less
    // invoiced, 100 − 100 = 0.
    EXPECT_EQ(figures, QStringList({"Periodo=01/02/2026 - 28/02/2026", "Righe=2", "Maturato=120,00",
                                    "Incassato=100,00", "Fatturato=100,00",
                                    "Pagamenti per banca=0,00", "Pagamenti contante=0,00",
                                    "Versamenti=500,00", "Prelievi=0,00", "Da fatturare=0,00",
                                    "Da incassare=20,00", "Liquidità di cassa=-400,00"}));
}

TEST_F(AccountantExportTest, TheCardsComeBackInAsCardsAlreadyThere) {
    // The exported cards, planned for import into the same database, all match existing cards, so
    // nothing would be imported or discarded.
    const csv::Table cards = exported(Kind::Cards);
    ASSERT_EQ(cards.rows.size(), 2);
    EXPECT_EQ(cards.rows[0].mid(0, 5), QStringList({"1", "ESEMPIO", "Paziente", "", "14/05/1970"}));
    const patientimport::Plan plan =
        patientimport::plan(temp.db(), cards, patientimport::guessMapping(cards.header));
    EXPECT_EQ(plan.dryRunSummary(), "Da importare: 0 pazienti, 2 già presenti, 0 scartati");
}

// A spreadsheet program converts the file without a word, where one is installed.
TEST_F(AccountantExportTest, LibreOfficeConvertsTheRegister) {
    // The test is skipped where no soffice executable is on the path. Otherwise the invoice file
    // written by exported() is converted headless and must finish within two minutes, exit 0,
    // print no "Error" and leave the xlsx.
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    exported(Kind::Invoices);
    QTemporaryDir out;
    QProcess convert;
    convert.start(office, {"--headless", "--convert-to", "xlsx", "--outdir", out.path(),
                           temp.folder() + "/fatture.csv"});
    ASSERT_TRUE(convert.waitForFinished(120000));
    EXPECT_EQ(convert.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(convert.readAllStandardError()).contains("Error"));
    EXPECT_TRUE(QFile::exists(out.filePath("fatture.xlsx")));
}

} // namespace
