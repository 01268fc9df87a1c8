// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/InvoiceRegister.h"
#include "practice/InvoiceRecord.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include "support/Printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void insertLedgerRow(Database& db, qint64 id, const QString& patient, const QString& date,
                     const QString& text, qint64 invoicedUnits) {
    db.exec("INSERT INTO Fatti (ID, Cognome, Nome, CodicePaziente, Data, \"Prestazione eseguita\", "
            "Fatturato) VALUES (?, 'ROSSI', 'Anna', ?, ?, ?, ?)",
            {id, patient, date, text, invoicedUnits});
}

TEST(InvoiceRegister, ReadsTheNumberAndTotalOfAnIssuedLine) {
    const struct {
        const char* text;
        std::optional<qint64> number;
        std::optional<qint64> totalUnits;
    } cases[] = {
        {"Emessa fattura - num.: 12 importo: € 52.00", 12, 520000},
        {"Emessa fattura - num.: 3", 3, std::nullopt},
        {"Emessa fattura - num.: abc importo: € 52.00", std::nullopt, std::nullopt},
        {"Acconto", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto line = invoiceregister::readIssuedLine(QString::fromUtf8(c.text));
        EXPECT_EQ(line.number, c.number) << c.text;
        EXPECT_EQ(line.total ? std::optional<qint64>(line.total->units) : std::nullopt,
                  c.totalUnits)
            << c.text;
    }
}

// A practice of the previous version: its invoices are recovered once from their ledger rows,
// those that cannot be read are named by the register, and the new columns are there.
TEST(InvoiceRegister, TheMigrationRecoversInvoicesFromLedgerRows) {
    QTemporaryDir dir;
    const QString location = testengine::newLocation(dir.path());
    {
        auto older = Database::create(location, QDate(2026, 3, 5));
        Database& db = *older;
        insertLedgerRow(db, 10, "1", "2025-03-02", "Emessa fattura - num.: 7 importo: € 52.00",
                        500000);
        insertLedgerRow(db, 11, "2", "2025-03-04", "Emessa fattura - num.: 8 importo: € 80.00",
                        800000);
        insertLedgerRow(db, 12, "2", "2025-03-05", "Emessa fattura - num.: ? importo: € 80.00",
                        800000);
        insertLedgerRow(db, 13, "1", "2025-03-06", "Acconto", 0);
        db.exec("DROP TABLE FattureEmesse");
        db.exec("ALTER TABLE Pazienti DROP COLUMN Opposizione730");
        for (const char* column : {"CertificatoTS", "BolloVoceSeparata", "DispositivoTS"})
            db.exec(QStringLiteral("ALTER TABLE Setup DROP COLUMN %1").arg(QLatin1String(column)));
        db.connection().setVersionMark(schema::kApplicationId, 3);
    }
    auto migrated = Database::open(location);
    Database& db = *migrated;

    const auto issued = invoiceregister::issuedBetween(db, QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_EQ(issued.size(), 2);
    EXPECT_EQ(issued[0].number, 7);
    EXPECT_EQ(issued[0].date, QDate(2025, 3, 2));
    EXPECT_EQ(issued[0].patientId, 1);
    EXPECT_EQ(issued[0].fee.units, 500000);
    EXPECT_EQ(issued[0].stampDuty.units, 20000);
    EXPECT_EQ(issued[0].total.units, 520000);
    EXPECT_EQ(issued[0].traceable, std::nullopt);
    EXPECT_EQ(issued[0].ledgerRow, 10);
    EXPECT_EQ(issued[1].number, 8);
    EXPECT_EQ(issued[1].stampDuty.units, 0);
    const auto unrecovered =
        invoiceregister::unrecoveredBetween(db, QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_EQ(unrecovered.size(), 1);
    EXPECT_EQ(unrecovered[0].ledgerRow, 12);
    EXPECT_EQ(unrecovered[0].patient, "ROSSI Anna");
    EXPECT_EQ(db.scalar("SELECT DispositivoTS FROM Setup").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Pazienti WHERE Opposizione730 = 0").toInt(), 2);
}

TEST(InvoiceRegister, AnInvoiceIsRegisteredWithItsLedgerRowOrNotAtAll) {
    TempDatabase t;
    Database& db = t.db();
    InvoiceRecord invoice;
    invoice.number = "1";
    invoice.nextNumber = "2";
    invoice.row = InvoiceRecord::LedgerRow{1,
                                           "Paziente",
                                           "ESEMPIO",
                                           QDate(2026, 3, 5),
                                           "Emessa fattura - num.: 1 importo: € 102.00",
                                           Amount{1000000}};
    invoice.issued =
        InvoiceRecord::Issued{QDate(2026, 3, 4), 1, Amount{1000000}, Amount{20000}, true};
    recordInvoice(db, invoice);
    const auto issued = invoiceregister::issuedBetween(db, QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(issued.size(), 1);
    EXPECT_EQ(issued[0].number, 1);
    EXPECT_EQ(issued[0].date, QDate(2026, 3, 4));
    EXPECT_EQ(issued[0].total.units, 1020000);
    EXPECT_EQ(issued[0].traceable, true);
    EXPECT_EQ(issued[0].ledgerRow,
              db.scalar("SELECT ID FROM Fatti WHERE \"Prestazione eseguita\" LIKE 'Emessa%'")
                  .toLongLong());

    // Another workstation issued number 2 meanwhile: nothing of this invoice is stored.
    db.exec("UPDATE Setup SET numeroprogr = '3'");
    invoice.number = "2";
    invoice.nextNumber = "3";
    EXPECT_THROW(recordInvoice(db, invoice), StoreError);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM FattureEmesse").toInt(), 1);
}

} // namespace
