// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/EuroConversion.h"

#include "common/ItalianFormats.h"

namespace euroconv {

namespace {

// numerator / denominator rounded half away from zero; the denominator is positive.
std::int64_t roundedQuotient(__int128 numerator, std::int64_t denominator) {
    __int128 quotient = numerator / denominator;
    const __int128 rest = numerator % denominator;
    if (2 * (rest < 0 ? -rest : rest) >= denominator)
        quotient += numerator < 0 ? -1 : 1;
    return std::int64_t(quotient);
}

} // namespace

QString lireToEuro(const QString& lire) {
    if (lire.isEmpty())
        return {};
    // lire / 1936.27 in cents: ten-thousandths of a lira over 193627.
    const std::int64_t cents = roundedQuotient(fmt::readAmount(lire).units, kRateHundredths);
    return fmt::groupedNumber(cents, 2);
}

QString euroToLire(const QString& euro) {
    if (euro.isEmpty())
        return {};
    // euro * 1936.27: ten-thousandths of a euro times 193627 hundredths, over a million.
    const __int128 product = __int128(fmt::readAmount(euro).units) * kRateHundredths;
    return fmt::groupedNumber(roundedQuotient(product, 1'000'000), 0);
}

} // namespace euroconv
