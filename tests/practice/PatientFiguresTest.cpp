// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientFigures.h"
#include "common/ItalianFormats.h"
#include "support/TempDatabase.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

Amount euro(int value) {
    return Amount::fromEuro(value);
}

// The two arguments after the date are read here as charged and paid, with invoiced as the fifth.
// The practice's own row (no patient) and patient 12's row must not count, so matching the ID as a
// prefix would wrongly add 50 to the charged total.
TEST(PatientFigures, SumsOnePatientsRowsOnly) {
    TempDatabase t;
    t.addLedgerRow("1", "01/02/2026", "300", "100");
    t.addLedgerRow("1", "02/02/2026", "", "100");    // a payment: lowers the balance
    t.addLedgerRow("1", "03/02/2026", "", "", "80"); // an invoice: lowers "Da fatturare"
    t.addLedgerRow("", "03/02/2026", "999", "999");  // a cash row of the practice
    t.addLedgerRow("12", "03/02/2026", "50");        // another patient

    const PatientFigures f = patientFigures(t.db(), 1);
    EXPECT_EQ(f.charged, euro(300));
    EXPECT_EQ(f.paid, euro(200));
    EXPECT_EQ(f.invoiced, euro(80));
    // Worked: the balance due is 300 charged minus 200 paid, which gives 100 and makes the card a
    // debtor. The amount to invoice is 200 paid minus 80 invoiced, which gives 120.
    EXPECT_EQ(f.balanceDue(), euro(100));
    EXPECT_EQ(f.toInvoice(), euro(120));
    EXPECT_TRUE(f.isDebtor());
    EXPECT_EQ(f.debtorMark(), "DEVE");
    EXPECT_EQ(fmt::currencyText(f.toInvoice().amount().value()), QString::fromUtf8("€ 120,00"));
}

// An ID with no ledger rows gives zero figures and an empty mark rather than a failure.
TEST(PatientFigures, APatientWithoutRowsHasZeroFigures) {
    TempDatabase t;
    const PatientFigures f = patientFigures(t.db(), 2);
    EXPECT_TRUE(f.charged.isZero());
    EXPECT_TRUE(f.toInvoice().isZero());
    EXPECT_FALSE(f.isDebtor());
    EXPECT_EQ(f.debtorMark(), "");
}

// With only a payment, the balance is 0 minus 100, which gives -100, and 100 is still to invoice.
// A negative balance is not a debt.
TEST(PatientFigures, PaidMoreThanChargedIsNoDebtor) {
    TempDatabase t;
    t.addLedgerRow("1", "01/02/2026", "", "100");
    const PatientFigures f = patientFigures(t.db(), 1);
    EXPECT_EQ(f.balanceDue(), euro(-100));
    EXPECT_EQ(f.toInvoice(), euro(100));
    EXPECT_FALSE(f.isDebtor());
}

} // namespace
