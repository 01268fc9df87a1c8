// SPDX-License-Identifier: GPL-3.0-or-later

// Typed dates: any text either gives a valid day that reads back from its shown form, or nothing;
// a day built from the input reads the same in every typed form, and an impossible day is refused.
#include "FuzzCheck.h"
#include "common/ItalianFormats.h"

#include <QDate>

namespace {

QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

void checkTypedForms(const std::uint8_t* data) {
    const int day = 1 + data[0] % 31;
    const int month = 1 + data[1] % 12;
    const int year = 1 + (data[2] | data[3] << 8) % 9999;
    const QDate date(year, month, day);
    const QString d = QString::number(day), m = QString::number(month);
    const QString yyyy = QString::number(year).rightJustified(4, u'0');
    if (!date.isValid()) {
        FUZZ_CHECK(!fmt::parseDate(d + u'/' + m + u'/' + yyyy));
        return;
    }
    QStringList forms = {d + u'/' + m + u'/' + yyyy, twoDigits(day) + twoDigits(month) + yyyy,
                         twoDigits(day) + u'-' + twoDigits(month) + u'-' + yyyy};
    if (year >= 1930 && year <= 2029) {
        const QString yy = twoDigits(year % 100);
        forms << d + u' ' + m + u' ' + yy << twoDigits(day) + u'-' + twoDigits(month) + u'-' + yy
              << d + u'.' + m + u'.' + yy << twoDigits(day) + twoDigits(month) + yy;
    }
    for (const QString& form : forms)
        FUZZ_CHECK(fmt::parseDate(form) == date);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    if (const std::optional<QDate> date = fmt::parseDate(text)) {
        FUZZ_CHECK(date->isValid());
        FUZZ_CHECK(fmt::parseDate(fmt::dateText(*date)) == date);
    }
    if (size >= 4)
        checkTypedForms(data);
    return 0;
}
