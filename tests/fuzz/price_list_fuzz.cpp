// SPDX-License-Identifier: GPL-3.0-or-later

// The price list: any file's entries give their description and fees within their limits and sort
// into order; an entry the editor makes from a description and a fee survives the file and gives
// its fee back to the picking screens and the editor.
#include "FuzzCheck.h"
#include "common/Cp1252.h"
#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "practice/PriceList.h"

namespace {

void checkFileEntries(const QByteArray& content) {
    QStringList entries = quotedfile::parse(content);
    for (const QString& entry : entries) {
        FUZZ_CHECK(pricelist::description(entry).size() <= 100);
        FUZZ_CHECK(pricelist::pickedFee(entry).size() <= 8);
        FUZZ_CHECK(pricelist::editorFee(entry).size() <= 10);
    }
    const QStringList unsorted = entries;
    pricelist::sortEntries(entries);
    FUZZ_CHECK(entries.size() == unsorted.size());
    for (qsizetype i = 1; i < entries.size(); ++i)
        FUZZ_CHECK(entries[i - 1].compare(entries[i], Qt::CaseInsensitive) <= 0);
}

// The first byte splits the rest into a description (cp1252, as the file holds it) and a fee
// (UTF-8, as typed into the editor).
void checkMadeEntry(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    const qsizetype split = 1 + static_cast<unsigned char>(bytes[0]) % bytes.size();
    const QString description = cp1252::decode(bytes.mid(1, split - 1));
    const QString fee = QString::fromUtf8(bytes.mid(split));
    if (!pricelist::isValidFee(fee))
        return;
    // A fee the editor takes is an amount the ledger can store.
    if (fee.size() <= 10)
        FUZZ_CHECK(fmt::parseAmount(fee).has_value());

    const QStringList readBack =
        quotedfile::parse(quotedfile::format({pricelist::makeEntry(description, fee)}));
    FUZZ_CHECK(readBack.size() == 1);
    const QString entry = readBack[0];
    if (fee.size() <= 8)
        FUZZ_CHECK(pricelist::pickedFee(entry) == fee);
    if (fee.size() <= 10)
        FUZZ_CHECK(pricelist::editorFee(entry) == fee);
    if (pricelist::cleanDescription(description).size() <= 96)
        FUZZ_CHECK(pricelist::description(entry).endsWith(QStringLiteral("( )")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    checkFileEntries(bytes);
    checkMadeEntry(bytes);
    return 0;
}
