// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/ItalianFormats.h"

#include "support/Printers.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Each case pairs typed text with the date it must give, and an invalid QDate means the text is
// refused. Day, month and year may be split by a space, slash, dash or dot, or run together as
// eight or six digits, and surrounding blanks are ignored. The cases set the two-digit year
// window: 29 gives 2029, 30 gives 1930 and 00 gives 2000. Day 29 of February is accepted only in a
// leap year.
TEST(Formats, ParseDateReadsTypedFormsAndRefusesImpossibleDates) {
    const struct {
        const char* typed;
        QDate expected; // invalid: refused
    } cases[] = {
        {"3 1 90", QDate(1990, 1, 3)},
        {"3/1/1990", QDate(1990, 1, 3)},
        {"03-01-90", QDate(1990, 1, 3)},
        {"3.1.90", QDate(1990, 1, 3)},
        {"03011990", QDate(1990, 1, 3)},
        {"030190", QDate(1990, 1, 3)},
        {" 14/05/1970 ", QDate(1970, 5, 14)},
        {"1/1/29", QDate(2029, 1, 1)},
        {"1/1/30", QDate(1930, 1, 1)},
        {"1/1/00", QDate(2000, 1, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"29/02/2023", QDate()},
        {"31/02/2005", QDate()},
        {"1/13/2000", QDate()},
        {"0/1/2000", QDate()},
        {"3 1", QDate()},
        {"", QDate()},
        {"abc", QDate()},
        {"3/1/199", QDate()},
        {"12/12/12/12", QDate()},
    };
    for (const auto& c : cases) {
        const std::optional<QDate> d = fmt::parseDate(QString::fromUtf8(c.typed));
        // value_or(QDate()) turns a refused parse into an invalid date, so the refused cases
        // compare equal to their QDate() expectation.
        EXPECT_EQ(d.value_or(QDate()), c.expected) << c.typed;
    }
}

// Day and month are padded to two digits and the year is written in full; an invalid date gives an
// empty string rather than a placeholder.
TEST(Formats, DateTextIsDayMonthYear) {
    EXPECT_EQ(fmt::dateText(QDate(1990, 1, 3)), "03/01/1990");
    EXPECT_EQ(fmt::dateText(QDate()), "");
}

// Day numbers count from 1 January 1960 as day 0 and go negative before it. For example, 1960 to
// 2005 is 45 years with 12 leap years, so 45 × 365 + 12 = 16437.
TEST(Formats, DayNumbersBothWays) {
    const struct {
        QDate date;
        qint64 day;
    } cases[] = {{QDate(1960, 1, 1), 0},     {QDate(2005, 1, 1), 16437},
                 {QDate(1987, 5, 18), 9999}, {QDate(1987, 5, 19), 10000},
                 {QDate(1959, 12, 31), -1},  {QDate(2233, 10, 15), 99999}};
    // Each pair is checked in both directions, so dayNumber and dateOfDayNumber must be exact
    // inverses over this range.
    for (const auto& c : cases) {
        EXPECT_EQ(fmt::dayNumber(c.date), c.day) << fmt::dateText(c.date).toStdString();
        EXPECT_EQ(fmt::dateOfDayNumber(c.day), c.date);
    }
    // dayNumberText is the plain decimal form of dayNumber, with no padding or grouping.
    EXPECT_EQ(fmt::dayNumberText(QDate(1960, 1, 1)), "0");
    EXPECT_EQ(fmt::dayNumberText(QDate(1987, 5, 18)), "9999");
}

// The expected text has the weekday, the unpadded day, the Italian month name, then two spaces
// before the year; that double space is part of the format the test pins down.
TEST(Formats, LongDateNamesDayAndMonthInItalian) {
    EXPECT_EQ(fmt::longDate(QDate(2006, 3, 3)), QString::fromUtf8("venerdì 3 marzo  2006"));
    EXPECT_EQ(fmt::longDate(QDate(2026, 12, 13)), QString::fromUtf8("domenica 13 dicembre  2026"));
}

// Converts a euro figure to Amount units, rounding half away from zero. The cases show four
// decimals of a euro: 125000 units show as "12.5". For example, euro(-3.25) is -32500 - 0.5, which
// truncates toward zero to -32500.
Amount euro(double value) {
    return Amount{static_cast<std::int64_t>(value * Amount::kScale + (value < 0 ? -0.5 : 0.5))};
}

// readAmount reads only the number at the start of the text and ignores whatever follows. A comma
// ends the number ("12,5" gives 12), text with no number gives zero, and extra decimals round to
// four places (1.23456 gives 1.2346).
TEST(Formats, ReadAmountTakesTheLeadingNumber) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"12.5 euro", 12.5}, {"12,5", 12},     {"abc", 0},  {"", 0},
                 {"  7", 7},          {"-3.25", -3.25}, {".5", 0.5}, {"1.23456", 1.2346},
                 {"1200", 1200},      {"0050", 50},     {"5.", 5},   {"+4", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(fmt::readAmount(QString::fromUtf8(c.text)), euro(c.expected)) << c.text;
}

// isNumberText accepts a sign, surrounding blanks and one decimal separator, either dot or comma,
// with digits on at least one side. It rejects a lone dot, a second separator of either kind,
// inner blanks and trailing letters.
TEST(Formats, NumberTextIsWhatAmountBoxesAccept) {
    for (const char* ok : {"12", "12.50", "12,50", "-3", "+3.5", " 7 ", ".5", "5."})
        EXPECT_TRUE(fmt::isNumberText(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", "abc", "1.2.3", "1,2,3", "12a", "--1", "1 2", ".", "1.2,3"})
        EXPECT_FALSE(fmt::isNumberText(QString::fromUtf8(bad))) << bad;
}

// Unlike readAmount, parseAmount refuses any trailing text and any comma; only surrounding blanks
// are allowed.
TEST(Formats, ParseAmountIsStrict) {
    EXPECT_EQ(fmt::parseAmount("12.50"), euro(12.5));
    EXPECT_EQ(fmt::parseAmount(" -7 "), euro(-7));
    EXPECT_FALSE(fmt::parseAmount("12,50").has_value());
    EXPECT_FALSE(fmt::parseAmount("12 euro").has_value());
    EXPECT_FALSE(fmt::parseAmount("").has_value());
    // Eighteen whole digits go past the largest amount a user may type.
    EXPECT_FALSE(fmt::parseAmount("999999999999999999").has_value());
    // Rounding must not carry a typed amount past 14 whole digits.
    EXPECT_EQ(fmt::parseAmount("99999999999999.99994"), Amount{999999999999999999});
    // The fifth decimal tips rounding up to 100000000000000.0000, which has 15 whole digits and is
    // refused; ".99994" rounds down to 999999999999999999 units, the largest accepted.
    EXPECT_FALSE(fmt::parseAmount("99999999999999.99995").has_value());
}

// Amounts are written with a dot, no thousands grouping and no trailing zeros, keeping up to the
// four stored decimals.
TEST(Formats, AmountTextIsPlainDecimal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{50, "50"},
                 {50.5, "50.5"},
                 {1200, "1200"},
                 {0, "0"},
                 {-3.25, "-3.25"},
                 {0.0001, "0.0001"},
                 {1234567.89, "1234567.89"}};
    for (const auto& c : cases)
        EXPECT_EQ(fmt::amountText(euro(c.value)), c.text);
}

// Amounts are rounded half away from zero to cents, so 0.005 becomes 0,01 and 999.999 becomes
// 1.000,00. A negative amount puts the minus before the euro sign, but -0.001 rounds to zero and
// shows no minus.
TEST(Formats, CurrencyTextHasEuroSignGroupingAndTwoDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{1234.5, "€ 1.234,50"},
                 {0, "€ 0,00"},
                 {-120, "-€ 120,00"},
                 {0.005, "€ 0,01"},
                 {1234567.891, "€ 1.234.567,89"},
                 {999.999, "€ 1.000,00"},
                 {-0.001, "€ 0,00"}};
    for (const auto& c : cases)
        EXPECT_EQ(fmt::currencyText(euro(c.value)), QString::fromUtf8(c.text)) << c.value;
}

// The euro sign is required. The decimal part may use a comma or a dot, the minus may come before
// or after the sign, and "€ 1.000" reads as one thousand, so a dot followed by three digits counts
// as grouping.
TEST(Formats, CurrencyTextReadsBack) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"€ 1.234,50", 1234.5}, {"€ 0,00", 0},   {"€ 0.00", 0},
                 {"-€ 120,00", -120},    {"€ -5,00", -5}, {"€ 1.000", 1000},
                 {"1.234,50", {}},       {"", {}},        {"€ abc", {}}};
    for (const auto& c : cases) {
        const std::optional<Amount> a = fmt::parseCurrencyText(QString::fromUtf8(c.text));
        // ASSERT ends the test on a mismatch, so *c.value is only read when a value is expected.
        ASSERT_EQ(a.has_value(), c.value.has_value()) << c.text;
        if (a) {
            EXPECT_EQ(*a, euro(*c.value)) << c.text;
        }
    }
}

TEST(Formats, CurrencyTextOfSumsPastTypedAmountsReadsBack) {
    // Sums may pass the 14 whole digits of a typed amount; what the screens show still reads back.
    const Amount largestTyped{-999999999999999999}; // -99,999,999,999,999.9999
    // Shown to cents, -99999999999999.9999 rounds to -€ 100.000.000.000.000,00, and that text
    // reads back one unit past the typed limit.
    EXPECT_EQ(fmt::parseCurrencyText(fmt::currencyText(largestTyped)),
              Amount{-1000000000000000000});
    // Fifteen whole digits are refused when typed, even though shown sums may reach them.
    EXPECT_FALSE(fmt::parseAmount(QStringLiteral("100000000000000")).has_value());
    // This figure times 10000 units is more than a qint64 holds, so reading it back must fail
    // instead of overflowing.
    EXPECT_FALSE(fmt::parseCurrencyText(QString::fromUtf8("€ 922.337.203.685.478,00")).has_value());
}

// Even the qint64 extremes print in full as plain text. Their currency text, rounded to cents,
// still reads back within range: the maximum reads back as 9223372036854775800 units.
TEST(Formats, EveryWholeNumberOfUnitsIsShownAndItsCurrencyReadsBack) {
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    const struct {
        qint64 units;
        const char* plain;
        const char* currency;
        qint64 cents; // the currency text read back
    } cases[] = {
        {largest, "922337203685477.5807", "€ 922.337.203.685.477,58", 9223372036854775800},
        {smallest, "-922337203685477.5808", "-€ 922.337.203.685.477,58", -9223372036854775800},
        {Amount::kStoredLimit - 1, "99999999999999.9999", "€ 100.000.000.000.000,00",
         Amount::kStoredLimit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmt::amountText(Amount{c.units}), c.plain);
        EXPECT_EQ(fmt::currencyText(Amount{c.units}), QString::fromUtf8(c.currency));
        EXPECT_EQ(fmt::parseCurrencyText(QString::fromUtf8(c.currency)), Amount{c.cents});
    }
}

// Only qint64 variants strictly inside ±kStoredLimit count as stored amounts. Doubles, numeric
// strings and larger integers are refused, yet their raw text is still shown.
TEST(Formats, OnlyWholeNumbersTheStoreWritesAreStoredAmounts) {
    const struct {
        QVariant stored;
        std::optional<qint64> units;
        const char* shown;
    } cases[] = {
        {QVariant(), std::nullopt, ""},
        {QVariant::fromValue<qint64>(125000), 125000, "12.5"},
        {QVariant::fromValue<qint64>(Amount::kStoredLimit - 1), Amount::kStoredLimit - 1,
         "99999999999999.9999"},
        {QVariant::fromValue<qint64>(1 - Amount::kStoredLimit), 1 - Amount::kStoredLimit,
         "-99999999999999.9999"},
        {QVariant::fromValue<qint64>(Amount::kStoredLimit), std::nullopt, "1000000000000000000"},
        {QVariant::fromValue(std::numeric_limits<qint64>::max()), std::nullopt,
         "9223372036854775807"},
        {QVariant(1e308), std::nullopt, "1e+308"},
        {QVariant(12.5), std::nullopt, "12.5"},
        {QVariant(QStringLiteral("125000")), std::nullopt, "125000"},
        {QVariant(QStringLiteral("dodici euro")), std::nullopt, "dodici euro"},
    };
    for (const auto& c : cases) {
        const std::optional<Amount> read = fmt::storedAmount(c.stored);
        ASSERT_EQ(read.has_value(), c.units.has_value()) << c.shown;
        if (read) {
            EXPECT_EQ(read->units, *c.units);
        }
        // A null variant is an empty field, not an unreadable one; every other variant that is not
        // a stored amount is unreadable.
        EXPECT_EQ(fmt::isUnreadableAmount(c.stored), !c.units && c.stored.isValid()) << c.shown;
        // Readable amounts show as amountText, and anything else shows as the variant's own text,
        // for example "1e+308".
        EXPECT_EQ(fmt::storedAmountText(c.stored), c.shown);
    }
}

// Both decimal separators count as zero, while empty text and a bare "0" without the euro sign do
// not.
TEST(Formats, BothZeroCurrencyFormsCountAsZero) {
    EXPECT_TRUE(fmt::isZeroCurrencyText(QString::fromUtf8("€ 0,00")));
    EXPECT_TRUE(fmt::isZeroCurrencyText(QString::fromUtf8("€ 0.00")));
    EXPECT_TRUE(fmt::isZeroCurrencyText(fmt::currencyText(Amount{})));
    EXPECT_FALSE(fmt::isZeroCurrencyText(QString::fromUtf8("€ 0,01")));
    EXPECT_FALSE(fmt::isZeroCurrencyText(""));
    EXPECT_FALSE(fmt::isZeroCurrencyText("0"));
}

} // namespace
