// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/Ledger.h"

#include "common/ItalianFormats.h"
#include "support/LedgerRows.h"
#include "support/Printers.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

namespace {

// Tests the ledger period totals. periodTotals sums the rows whose stored day number lies in a
// range, inclusive at both ends, into separate figures, and toInvoice, toCollect and cashOnHand
// are derived from those figures. day and amount turn the test's Italian-format dates and amounts
// into day numbers and exact Amount values; both throw, failing the test, if the text does not
// parse.
qint64 day(const char* date) {
    return fmt::dayNumber(fmt::parseDate(date).value());
}

Amount amount(const char* text) {
    return fmt::parseAmount(text).value();
}

TEST(PeriodTotals, SumsExactlyTheRowsOfThePeriod) {
    TempDatabase t;
    Database& db = t.db();
    // The 10/02 and 12/03 rows and the two ordinary 01/03 rows fall in the period, while 09/02 and
    // 13/03 lie just outside it.
    insertLedgerRow(db, {.date = "09/02/2005", .patient = "3", .dovuto = "1000"});
    insertLedgerRow(db, {.date = "10/02/2005", .patient = "3", .dovuto = "100", .pagato = "60"});
    insertLedgerRow(db, {.date = "12/03/2005", .patient = "4", .pagato = "40", .fatturato = "100"});
    insertLedgerRow(db, {.date = "01/03/2005",
                         .cash = "0.1",
                         .bank = "0.2",
                         .deposit = "0.0001",
                         .withdraw = "200.50"});
    insertLedgerRow(db, {.date = "01/03/2005", .cash = "0.2"});
    insertLedgerRow(db, {.date = "13/03/2005", .patient = "3", .pagato = "7"});
    // An invoice never saved again has no day number; a damaged one is not plain digits.
    insertLedgerRow(db,
                    {.date = "01/03/2005", .patient = "3", .fatturato = "80", .dayNumber = "-"});
    insertLedgerRow(db,
                    {.date = "01/03/2005", .patient = "3", .pagato = "9", .dayNumber = "16800x"});

    // rows is 4 because the two rows with a missing or damaged day number are not counted, even
    // though they are dated 01/03/2005. paid is 60 + 40.
    const ledger::PeriodTotals totals =
        ledger::periodTotals(db, day("10/02/2005"), day("12/03/2005"));
    EXPECT_EQ(totals.rows, 4);
    EXPECT_EQ(totals.charged, amount("100"));
    EXPECT_EQ(totals.paid, amount("100"));
    EXPECT_EQ(totals.invoiced, amount("100"));
    // 0.1 + 0.2 is exactly 0.3: money is never a binary fraction.
    EXPECT_EQ(totals.cashPayments, amount("0.3"));
    EXPECT_EQ(totals.bankPayments, amount("0.2"));
    EXPECT_EQ(totals.deposits, amount("0.0001"));
    EXPECT_EQ(totals.withdrawals, amount("200.5"));
    EXPECT_EQ(totals.toInvoice(), Amount{});
    EXPECT_EQ(totals.toCollect(), Amount{});
    // The 0.0001 deposit keeps its fourth decimal in the result, so no figure is rounded to cents.
    EXPECT_EQ(totals.cashOnHand(), amount("300.1999"));

    const ledger::PeriodTotals none =
        ledger::periodTotals(db, day("01/01/2010"), day("31/12/2010"));
    EXPECT_EQ(none.rows, 0);
    EXPECT_EQ(none.paid, Amount{});
}

TEST(PeriodTotals, DerivedFigures) {
    // toCollect is charged minus paid but never below zero: 100 − 150 gives zero and 180 − 150
    // gives 30. toInvoice is paid minus invoiced and may go negative: 150 − 200 = −50.
    ledger::PeriodTotals t;
    t.charged = amount("100");
    t.paid = amount("150");
    t.invoiced = amount("200");
    EXPECT_EQ(t.toCollect(), Amount{}) << "more collected than charged";
    EXPECT_EQ(t.toInvoice(), amount("-50"));
    t.charged = amount("180");
    EXPECT_EQ(t.toCollect(), amount("30"));
}

TEST(PeriodTotals, DayNumbersCompareAsNumbers) {
    TempDatabase t;
    Database& db = t.db();
    // Each row's amount is a different power of ten, so every sum shows exactly which rows were
    // taken; for example, 111 is the first three rows.
    insertLedgerRow(db, {.date = "01/01/1960", .dovuto = "1"});
    insertLedgerRow(db, {.date = "18/05/1987", .dovuto = "10"});
    insertLedgerRow(db, {.date = "19/05/1987", .dovuto = "100"});
    insertLedgerRow(db, {.date = "05/03/2026", .dovuto = "1000"});
    const struct {
        const char* from;
        const char* to;
        const char* charged;
    } cases[] = {
        {"01/01/1960", "01/01/1960", "1"},    {"01/01/1960", "19/05/1987", "111"},
        {"18/05/1987", "18/05/1987", "10"},   {"18/05/1987", "05/03/2026", "1110"},
        {"19/05/1987", "05/03/2026", "1100"},
    };
    // Single-day ranges find their own row, which shows that both ends are inclusive.
    for (const auto& c : cases)
        EXPECT_EQ(ledger::periodTotals(db, day(c.from), day(c.to)).charged, amount(c.charged))
            << c.from << " - " << c.to;
}

} // namespace
