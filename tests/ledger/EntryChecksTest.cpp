// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/EntryChecks.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

// Empty text passes both checks. The character check carries the store's limits of four decimals
// and fourteen whole digits. Leading zeros and trailing decimal zeros are not counted, so
// "000000000000001" and "1.50000" pass, while "1.23456" and a fifteen-digit number fail. The
// separator check fails here only for the comma in "1,5".
TEST(EntryChecks, AmountsTheStoreHoldsExactly) {
    const struct {
        const char* text;
        bool characters;
        bool separator;
    } cases[] = {
        {"", true, true},
        {"1.5", true, true},
        {"-12", true, true},
        {"+0.0001", true, true},
        {"1,5", true, false},
        {"1.50000", true, true},        // trailing zeros add nothing
        {"1.23456", false, true},       // a fifth decimal would be rounded away
        {"12345678901234", true, true}, // 14 whole digits
        {"123456789012345", false, true},
        {"000000000000001", true, true}, // leading zeros add nothing
        {"12abc", false, true},
        {"1.2.3", false, true},
        {"€ 5", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EntryChecks::amountCharactersAccepted(c.text), c.characters) << c.text;
        EXPECT_EQ(EntryChecks::amountSeparatorAccepted(c.text), c.separator) << c.text;
    }
}

// Empty text counts as a valid date, and so do spaces between the parts and a two-digit year. The
// 29/02 pair shows that leap years are checked: the date is accepted in 2024 and refused in 2025.
TEST(EntryChecks, Dates) {
    for (const char* good : {"", "05/03/2026", "3 1 90", "29/02/2024"})
        EXPECT_TRUE(EntryChecks::dateAccepted(good)) << good;
    for (const char* bad : {"31/02/2005", "domani", "29/02/2025"})
        EXPECT_FALSE(EntryChecks::dateAccepted(bad)) << bad;
}

} // namespace
