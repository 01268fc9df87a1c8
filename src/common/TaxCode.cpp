// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TaxCode.h"

namespace taxcode {

namespace {

// Value of a character in an odd position (first, third, ...): digits as the letters A-J.
constexpr int oddValues[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                               20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

// Letters that stand for the digits 0-9 in a homonym code.
const QString homonymLetters = QStringLiteral("LMNPQRSTUV");
const QString monthLetters = QStringLiteral("ABCDEHLMPRST");

bool isLetter(QChar c) {
    return c >= u'A' && c <= u'Z';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Positions (0-based) that hold digits in a plain code: year, day, place number.
bool isDigitPosition(int i) {
    // Seven positions: 6 and 7, 9 and 10, and 12 to 14; position 8 holds the month letter and all
    // others hold letters.
    return i == 6 || i == 7 || i == 9 || i == 10 || (i >= 12 && i <= 14);
}

// problem calls this only with 16-character codes, so the reads up to at(15) stay in range.
QString personalProblem(const QString& code) {
    for (int i = 0; i < 15; ++i) {
        const QChar c = code.at(i);
        bool allowed = false;
        // A homonym letter is accepted wherever a digit may stand.
        if (isDigitPosition(i))
            allowed = isDigit(c) || homonymLetters.contains(c);
        else if (i == 8)
            allowed = monthLetters.contains(c);
        else
            allowed = isLetter(c);
        if (!allowed)
            return QStringLiteral(
                       "Il codice fiscale non è valido: il carattere %1 (\"%2\") non è ammesso in "
                       "quella posizione.")
                .arg(i + 1)
                .arg(c);
    }
    // The loop above admitted only A-Z and 0-9 in the first fifteen characters, so the character
    // computed here is never null.
    const QChar expected = personalControlCharacter(code.left(15));
    if (code.at(15) != expected)
        return QStringLiteral(
                   "Il codice fiscale non è valido: il carattere di controllo dovrebbe essere %1.")
            .arg(expected);
    return {};
}

QString vatProblem(const QString& code) {
    const int expected = vatCheckDigit(code.left(10));
    // problem calls this only with eleven digits, so digitValue is 0 to 9 here and expected is
    // never -1.
    if (code.at(10).digitValue() != expected)
        return QStringLiteral(
                   "La partita IVA non è valida: la cifra di controllo dovrebbe essere %1.")
            .arg(expected);
    return {};
}

bool allDigits(const QString& text) {
    for (const QChar c : text)
        if (!isDigit(c))
            return false;
    return true;
}

} // namespace

QString normalized(const QString& typed) {
    QString out;
    out.reserve(typed.size());
    // Every whitespace character is dropped, not only those at the ends: rss mra becomes RSSMRA.
    for (const QChar c : typed)
        if (!c.isSpace())
            out.append(c.toUpper());
    return out;
}

QChar personalControlCharacter(const QString& first15) {
    if (first15.size() != 15)
        return {};
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = first15.at(i);
        int index = 0;
        if (isDigit(c))
            index = c.unicode() - u'0';
        else if (isLetter(c))
            index = c.unicode() - u'A';
        else
            return {};
        // Positions count from one: the first character is in an odd position.
        sum += (i % 2 == 0) ? oddValues[index] : index;
    }
    // The remainder picks a letter counting from A: a sum of 27 leaves 1, so the control character
    // is B.
    return QChar(u'A' + sum % 26);
}

int vatCheckDigit(const QString& first10) {
    if (first10.size() != 10 || !allDigits(first10))
        return -1;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const int d = first10.at(i).digitValue();
        if (i % 2 == 0) {
            sum += d;
        } else {
            const int twice = 2 * d;
            // A doubled digit above 9 has its two digits summed: 7 doubles to 14 and adds 5.
            sum += twice > 9 ? twice - 9 : twice;
        }
    }
    // The outer modulo turns 10 into 0. For 0123456789 the even indexes add 20 and the doubled odd
    // ones 23, so 43 gives 10 - 3 = 7; a sum of 40 gives 0.
    return (10 - sum % 10) % 10;
}

QString problem(const QString& code) {
    if (code.isEmpty())
        return {};
    // Checks run in this order: eleven digits are a VAT number, any sixteen characters a personal
    // code (sixteen digits then fail at the first character), other all-digit lengths get the VAT
    // length message, so 1234 reports 4, and everything else the personal length message.
    if (code.size() == 11 && allDigits(code))
        return vatProblem(code);
    if (code.size() == 16)
        return personalProblem(code);
    if (allDigits(code))
        return QStringLiteral("La partita IVA non è valida: deve avere 11 cifre, non %1.")
            .arg(code.size());
    return QStringLiteral("Il codice fiscale non è valido: deve avere 16 caratteri, non %1.")
        .arg(code.size());
}

} // namespace taxcode
