// SPDX-License-Identifier: GPL-3.0-or-later

// The quoted-line reader on any file content: what it reads can be written and read back item for
// item, and a second round changes nothing.
#include "FuzzCheck.h"
#include "common/QuotedLineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList items = quotedfile::parse(fuzzBytes(data, size));
    const QByteArray written = quotedfile::format(items);
    const QStringList readBack = quotedfile::parse(written);
    // No item is split, merged or lost; a character the format cannot carry is replaced by one.
    FUZZ_CHECK(readBack.size() == items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        FUZZ_CHECK(readBack[i].size() == items[i].size());
    FUZZ_CHECK(quotedfile::format(readBack) == written);
    return 0;
}
