// SPDX-License-Identifier: GPL-3.0-or-later

// Amounts as typed, as shown and as stored: a text the strict reader takes reads back from its
// shown forms, the leading-number reader agrees with it, what the entry screens accept as a number
// the store can hold, and any value an amount column may hold (whole numbers of every size, real
// numbers, text) is read and shown without fault.
#include "FuzzCheck.h"
#include "common/ItalianFormats.h"
#include "ui/EntryChecks.h"

#include <cstring>

namespace {

std::uint64_t magnitude(std::int64_t units) {
    return units < 0 ? 0 - std::uint64_t(units) : std::uint64_t(units);
}

// Currency text shows cents, rounded half away from zero.
Amount toCents(Amount a) {
    const __int128 rounded = (__int128(magnitude(a.units)) + 50) / 100 * 100;
    return Amount{std::int64_t(a.units < 0 ? -rounded : rounded)};
}

void checkShownForms(Amount amount) {
    FUZZ_CHECK(fmt::parseAmount(fmt::amountText(amount)) == amount);
    const QString currency = fmt::currencyText(amount);
    FUZZ_CHECK(fmt::parseCurrencyText(currency) == toCents(amount));
    FUZZ_CHECK(fmt::isZeroCurrencyText(currency) == toCents(amount).isZero());
}

// Any whole number, as a column may hold it: its plain text still says exactly its units, its
// currency text reads back, and only what the store writes reads as a stored amount.
void checkAnyUnits(std::int64_t units) {
    const Amount amount{units};
    const QString plain = fmt::amountText(amount);
    QString digits = plain;
    FUZZ_CHECK(digits.startsWith(u'-') == (units < 0));
    if (units < 0)
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    const QString decimals = point < 0 ? QString() : digits.mid(point + 1);
    FUZZ_CHECK(decimals.size() <= 4 && !decimals.endsWith(u'0'));
    const QString whole = point < 0 ? digits : digits.left(point);
    FUZZ_CHECK((whole + decimals.leftJustified(4, u'0')).toULongLong() == magnitude(units));
    FUZZ_CHECK(fmt::parseCurrencyText(fmt::currencyText(amount)) == toCents(amount));

    const QVariant stored = QVariant::fromValue<qint64>(units);
    const bool writable = magnitude(units) < std::uint64_t(Amount::kStoredLimit);
    FUZZ_CHECK(fmt::storedAmount(stored) == (writable ? std::optional(amount) : std::nullopt));
    FUZZ_CHECK(fmt::isUnreadableAmount(stored) == !writable);
    FUZZ_CHECK(fmt::storedAmountText(stored) == (writable ? plain : QString::number(units)));
    if (writable)
        checkShownForms(amount);
}

// Real numbers and text are never stored amounts, whatever they say; they are shown as stored.
void checkNotAmount(const QVariant& stored) {
    FUZZ_CHECK(!fmt::storedAmount(stored).has_value());
    FUZZ_CHECK(fmt::isUnreadableAmount(stored));
    FUZZ_CHECK(fmt::storedAmountText(stored) == stored.toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const std::optional<Amount> strict = fmt::parseAmount(text);
    const Amount leading = fmt::readAmount(text);
    if (strict) {
        FUZZ_CHECK(leading == *strict);
        checkShownForms(*strict);
    }
    // An empty box is accepted too: it means no amount.
    if (!text.trimmed().isEmpty() && EntryChecks::amountCharactersAccepted(text) &&
        EntryChecks::amountSeparatorAccepted(text))
        FUZZ_CHECK(strict.has_value());
    if (const std::optional<Amount> currency = fmt::parseCurrencyText(text))
        FUZZ_CHECK(fmt::parseCurrencyText(fmt::currencyText(*currency)) == toCents(*currency));

    // The first eight bytes as a whole number and as a real number, as a column may hold them.
    if (size >= 8) {
        std::int64_t units = 0;
        double real = 0;
        std::memcpy(&units, data, 8);
        std::memcpy(&real, data, 8);
        checkAnyUnits(units);
        checkNotAmount(real);
    }
    checkNotAmount(text);
    FUZZ_CHECK(fmt::storedAmountText(QVariant()).isEmpty());
    return 0;
}
