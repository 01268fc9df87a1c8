// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Database.h"
#include "store/InvoiceRegister.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the program built for the tests with the given arguments and waits up to 60 seconds for it
// to finish. When err is given, it receives the program's standard error. A crash or other
// abnormal end returns -1, so it can never equal an expected status.
int run(const QStringList& args, QString* err = nullptr) {
    QProcess p;
    p.start(QStringLiteral(CORVELLA_BINARY), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// corvella --export-730: listed invoices stop the file unless --skip-invalid; each failure has
// its exit status.
TEST(HealthExpenseCommand, ExitStatusSaysWhatWasWritten) {
    QTemporaryDir dir;
    const QString practice = dir.filePath("Studio.mdb");
    {
        // The database is created inside its own block, so db goes out of scope before any run of
        // the program opens the same file.
        auto db = Database::create(practice, QDate(2026, 3, 5));
        db->exec("UPDATE Setup SET partitaiva = '12345678903', codicefisc = 'RSSMRA80A01H501U', "
                 "CertificatoTS = ?",
                 {QStringLiteral(CORVELLA_TEST_DATA "/sistemats/test-certificate.pem")});
        db->exec("UPDATE Pazienti SET CodFiscalePaz = 'VRDLCU75M45F205U' WHERE ID = 1");
        // Invoice 1 belongs to patient 1, whose tax code was set just above. Invoice 2 belongs to
        // patient 2, who has none, so it is the invoice the export lists.
        invoiceregister::add(*db, {1, QDate(2026, 3, 4), 1, Amount{1000000}, Amount{},
                                   Amount{1000000}, true, std::nullopt});
        invoiceregister::add(*db, {2, QDate(2026, 3, 5), 2, Amount{1000000}, Amount{},
                                   Amount{1000000}, true, std::nullopt});
    }
    const QString out = dir.filePath("marzo.zip");
    const QStringList march{"--export-730", practice, "01/03/2026", "31/03/2026", out};
    QString err;
    // Status 3: the listed invoice 2 stopped the export, its reason goes to standard error, and no
    // archive is written.
    EXPECT_EQ(run(march, &err), 3);
    EXPECT_TRUE(err.contains("PROVA Scheda fattura 2 del 05/03/2026: manca il codice fiscale"))
        << err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    // The same arguments with --skip-invalid write the archive from invoice 1 alone.
    EXPECT_EQ(run(march + QStringList{"--skip-invalid"}), 0);
    EXPECT_TRUE(QFile::exists(out));
    // A reversed period and a missing argument both give status 2.
    EXPECT_EQ(run({"--export-730", practice, "31/03/2026", "01/03/2026", out}), 2);
    EXPECT_EQ(run({"--export-730", practice, "01/03/2026"}), 2);
    // A practice file that does not exist gives status 1.
    EXPECT_EQ(run({"--export-730", dir.filePath("nessuno.mdb"), "01/03/2026", "31/03/2026", out}),
              1);
}

} // namespace
