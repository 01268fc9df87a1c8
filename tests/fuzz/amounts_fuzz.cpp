// Amounts as typed and as shown: a text the strict reader takes reads back from its shown forms,
// the leading-number reader agrees with it, and what the entry screens accept as a number the
// store can hold.
#include "FuzzCheck.h"
#include "common/ItalianFormats.h"
#include "ui/EntryChecks.h"

namespace {

// Currency text shows cents, rounded half away from zero.
Amount toCents(Amount a) {
    const std::int64_t abs = a.units < 0 ? -a.units : a.units;
    const std::int64_t rounded = (abs + 50) / 100 * 100;
    return Amount{a.units < 0 ? -rounded : rounded};
}

void checkShownForms(Amount amount) {
    FUZZ_CHECK(fmt::parseAmount(fmt::amountText(amount)) == amount);
    const QString currency = fmt::currencyText(amount);
    FUZZ_CHECK(fmt::parseCurrencyText(currency) == toCents(amount));
    FUZZ_CHECK(fmt::isZeroCurrencyText(currency) == toCents(amount).isZero());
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
    return 0;
}
