// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/ItalianFormats.h"

#include <QRegularExpression>
#include <QStringList>
#include <limits>

namespace fmt {

namespace {

// Day 0 of the day numbers: 02/01/1960 is day 1, and dates before it give negative numbers.
const QDate kDayZero(1960, 1, 1);

// Only a year of one or two digits is widened: (5, 2) gives 2005, (45, 2) gives 1945, (1990, 4)
// stays 1990. parseDate refuses three-digit years before calling this.
int expandYear(int year, int digits) {
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

// Accepts only the ASCII digits 0-9. Other Unicode digits pass isDigit() but fail the code-point
// check. Empty text is refused, so an empty date part never gets through.
bool allDigits(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

// Reads [sign] digits [. digits] exactly; used by both the strict and the leading-number readers.
struct NumberScan {
    bool negative = false;
    QString whole;
    QString decimals;
    qsizetype end = 0; // index after the number
};

// "12.5 euro" gives whole "12", decimals "5", end 4. "12." takes the point (end 3). ".5" has no
// whole digits. A lone "." after no digits is left unread. A sign is taken even with no digits
// after it, so "-abc" gives end 1 and empty digits, which toAmount refuses.
NumberScan scanNumber(const QString& text, qsizetype from) {
    NumberScan scan;
    qsizetype i = from;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        scan.negative = text[i] == u'-';
        ++i;
    }
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        scan.whole += text[i++];
    if (i < text.size() && text[i] == u'.') {
        qsizetype j = i + 1;
        QString decimals;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9')
            decimals += text[j++];
        if (!scan.whole.isEmpty() || !decimals.isEmpty()) {
            scan.decimals = decimals;
            i = j;
        }
    }
    scan.end = i;
    return scan;
}

// How large a number may be read: a typed amount has at most 14 whole digits (what the store
// accepts); currency text shows sums, so it is read over the whole range of an amount.
enum class Range { Typed, Sum };

// Whole digits and decimal digits to ten-thousandths, rounding half away from zero.
std::optional<Amount> toAmount(const NumberScan& scan, Range range = Range::Typed) {
    // A sign alone, or nothing, is not a number.
    if (scan.whole.isEmpty() && scan.decimals.isEmpty())
        return std::nullopt;
    QString whole = scan.whole;
    // Leading zeros are dropped so that "007" counts as one whole digit for the limit below.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // An Amount has at most 15 whole digits; a typed one at most 14.
    if (whole.size() > (range == Range::Typed ? 14 : 15))
        return std::nullopt;
    // Five decimals are padded or cut, and the fifth rounds the fourth. "12345" gives 1234 + 1 =
    // 1235. "5" gives "50000" and 5000. "99995" gives 9999 + 1 = 10000, which adds one whole unit
    // through the multiplication below.
    QString dec = scan.decimals.left(5).leftJustified(5, u'0');
    std::int64_t frac = dec.left(4).toLongLong();
    if (dec[4] >= u'5')
        ++frac;
    // The value is computed in 128 bits so that the limit check can run before narrowing. The sign
    // is applied only afterwards, so the rounding above acts on the size and goes half away from
    // zero.
    const __int128 units = __int128(whole.toLongLong()) * Amount::kScale + frac;
    // Rounding may carry into a fifteenth whole digit ("99999999999999.99995"); refuse rather
    // than overflow.
    const __int128 limit = range == Range::Typed ? __int128(Amount::kStoredLimit) - 1
                                                 : std::numeric_limits<std::int64_t>::max();
    if (units > limit)
        return std::nullopt;
    return Amount{std::int64_t(scan.negative ? -units : units)};
}

// The size of an amount, which for the most negative one is past the largest positive one.
std::uint64_t magnitude(Amount amount) {
    // Negation is done in unsigned arithmetic: the most negative int64 becomes 2^63 instead of
    // overflowing.
    return amount.units < 0 ? 0 - std::uint64_t(amount.units) : std::uint64_t(amount.units);
}

QString groupThousands(std::uint64_t value) {
    QString digits = QString::number(value);
    // Points go in every three digits from the right. With 1234567, i = 4 gives "1234.567" and i =
    // 1 gives "1.234.567". With 999, i starts at 0 and the loop does nothing.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u'.');
    return digits;
}

} // namespace

QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

std::optional<QDate> parseDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QStringList parts;
    static const QRegularExpression separators(QStringLiteral("[ /.\\-]+"));
    // Six or eight bare digits are split by position: "030190" becomes 03, 01, 90 and "03011990"
    // becomes 03, 01, 1990. Any other length, such as seven digits, falls through to the separator
    // split and then fails the count of three parts.
    if (allDigits(t) && (t.size() == 6 || t.size() == 8)) {
        parts = {t.left(2), t.mid(2, 2), t.mid(4)};
    } else {
        parts = t.split(separators, Qt::SkipEmptyParts);
    }
    if (parts.size() != 3)
        return std::nullopt;
    for (const QString& p : parts)
        if (!allDigits(p) || p.size() > 4)
            return std::nullopt;
    // Day and month take at most two digits. The year takes one, two or four digits.
    if (parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() == 3)
        return std::nullopt;
    const int year = expandYear(parts[2].toInt(), int(parts[2].size()));
    // QDate is built as year, month, day, so the typed order day/month is reversed here. It is
    // invalid for dates such as 31/02, which are refused just below.
    const QDate date(year, parts[1].toInt(), parts[0].toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

qint64 dayNumber(const QDate& date) {
    return kDayZero.daysTo(date);
}

QString dayNumberText(const QDate& date) {
    return QString::number(dayNumber(date));
}

QDate dateOfDayNumber(qint64 day) {
    return kDayZero.addDays(day);
}

QString weekdayName(const QDate& date) {
    static const char* const names[] = {"lunedì",  "martedì", "mercoledì", "giovedì",
                                        "venerdì", "sabato",  "domenica"};
    // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), hence the minus one to index from "lunedì".
    return date.isValid() ? QString::fromUtf8(names[date.dayOfWeek() - 1]) : QString();
}

QString monthName(int month) {
    static const char* const names[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                        "maggio",    "giugno",   "luglio",   "agosto",
                                        "settembre", "ottobre",  "novembre", "dicembre"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString longDate(const QDate& date) {
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 %2 %3  %4")
        .arg(weekdayName(date))
        .arg(date.day())
        .arg(monthName(date.month()))
        .arg(date.year());
}

Amount readAmount(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // Leading blanks are skipped. The scan stops at the first character that is not part of a
    // number, so "12,5" reads 12. No digits, or too many whole digits, gives a default-constructed
    // Amount.
    return toAmount(scanNumber(text, i)).value_or(Amount{});
}

bool isNumberText(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    // This is looser than parseAmount: it lets through "5.", ".5" and a comma.
    return number.match(text).hasMatch();
}

namespace {

std::optional<Amount> parseWhole(const QString& text, Range range) {
    const QString t = text.trimmed();
    NumberScan scan = scanNumber(t, 0);
    // Every character after trimming must belong to the number, so "12abc" is refused. Empty text
    // passes this check, but toAmount then refuses it for having no digits.
    if (scan.end != t.size())
        return std::nullopt;
    return toAmount(scan, range);
}

} // namespace

std::optional<Amount> parseAmount(const QString& text) {
    return parseWhole(text, Range::Typed);
}

QString amountText(Amount amount) {
    const bool negative = amount.units < 0;
    const std::uint64_t abs = magnitude(amount);
    // Units are ten-thousandths: 125000 gives whole 12 and remainder 5000. That becomes "5000",
    // then "5", so the text is "12.5". A remainder of 5 pads to "0005", giving "12.0005".
    QString text = QString::number(abs / Amount::kScale);
    const std::uint64_t frac = abs % Amount::kScale;
    if (frac != 0) {
        QString dec = QString::number(frac).rightJustified(4, u'0');
        while (dec.endsWith(u'0'))
            dec.chop(1);
        text += u'.' + dec;
    }
    return negative ? u'-' + text : text;
}

QString groupedNumber(std::int64_t scaled, int decimals) {
    const bool negative = scaled < 0;
    // The size is taken as unsigned so that the most negative value can be negated.
    const std::uint64_t abs = negative ? 0 - std::uint64_t(scaled) : std::uint64_t(scaled);
    std::uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    // For (1234567, 2), unit is 100: 12345 grouped is "12.345", and 67 makes "12.345,67".
    QString text = groupThousands(abs / unit);
    if (decimals > 0)
        text += u',' + QString::number(abs % unit).rightJustified(decimals, u'0');
    return negative ? u'-' + text : text;
}

QString currencyText(Amount amount) {
    const bool negative = amount.units < 0;
    // Ten-thousandths become cents, rounded on the size: 123450 (12.345) gives (123450 + 50) / 100
    // = 1235, which is "€ 12,35". An amount that rounds to 0 cents gets no minus sign.
    const std::int64_t cents = std::int64_t((magnitude(amount) + 50) / 100); // half away from zero
    const QString text = QStringLiteral("€ ") + groupedNumber(cents, 2);
    return negative && cents != 0 ? u'-' + text : text;
}

std::optional<Amount> parseCurrencyText(const QString& text) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    if (!t.startsWith(u'€'))
        return std::nullopt;
    t = t.mid(1).trimmed();
    // A minus after the euro sign ("€ -5,00") also counts, and it flips any minus before the sign.
    if (t.startsWith(u'-')) {
        negative = !negative;
        t = t.mid(1);
    }
    t.remove(QChar(0x00A0));
    // "€ 0.00" is the form with a point before the decimals; otherwise points group thousands.
    static const QRegularExpression pointDecimals(QStringLiteral("^\\d+\\.\\d{1,2}$"));
    // Without a comma, points are thousands separators: "1.234" becomes 1234. The exception is a
    // single point followed by one or two digits, such as "0.00" or "12.5", which is taken as
    // decimals. With a comma, the points are dropped and the comma becomes the decimal point:
    // "1.234,50" becomes "1234.50".
    if (!t.contains(u',') && !pointDecimals.match(t).hasMatch())
        t.remove(u'.');
    else if (t.contains(u','))
        t.remove(u'.').replace(u',', u'.');
    std::optional<Amount> value = parseWhole(t, Range::Sum);
    // parseWhole would accept a leading sign, so a second sign left after the one handled above
    // ("€ --5") is refused here.
    if (!value || t.startsWith(u'-') || t.startsWith(u'+'))
        return std::nullopt;
    return negative ? Amount{-value->units} : *value;
}

std::optional<Amount> storedAmount(const QVariant& stored) {
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        break;
    default:
        return std::nullopt; // NULL, text, a real number, bytes
    }
    const qint64 units = stored.toLongLong();
    // Both bounds are exclusive: a stored value of exactly ±kStoredLimit is not an amount.
    if (units <= -Amount::kStoredLimit || units >= Amount::kStoredLimit)
        return std::nullopt;
    return Amount{units};
}

bool isUnreadableAmount(const QVariant& stored) {
    // An invalid or NULL variant is simply absent, not unreadable.
    return stored.isValid() && !stored.isNull() && !storedAmount(stored);
}

QString storedAmountText(const QVariant& stored) {
    if (const std::optional<Amount> amount = storedAmount(stored))
        return amountText(*amount);
    return isUnreadableAmount(stored) ? stored.toString() : QString();
}

bool isZeroCurrencyText(const QString& text) {
    const std::optional<Amount> value = parseCurrencyText(text);
    // Any zero reading counts, a signed one such as "-€ 0,00" included.
    return value && value->isZero();
}

} // namespace fmt
