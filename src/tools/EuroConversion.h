// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <cstdint>

// Lire and euro at the fixed rate of 1936.27 lire for one euro, computed exactly: the typed
// amount is read as ten-thousandths and divided or multiplied in whole numbers, rounding half
// away from zero.
namespace euroconv {

// Lire for one euro, in hundredths.
inline constexpr std::int64_t kRateHundredths = 193627;

// A typed amount is read up to the first character that is not part of a number ("12,5" is 12,
// text that does not start with a number is 0, a leading "-" is a sign); an empty input gives an
// empty result.
// Euro with two decimals and thousands grouped: "1000000" gives "516,46".
QString lireToEuro(const QString& lire);
// Whole lire with thousands grouped: "1" gives "1.936".
QString euroToLire(const QString& euro);

} // namespace euroconv
