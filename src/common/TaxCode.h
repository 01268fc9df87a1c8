// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The Italian tax codes a practice types: the 16-character personal code (codice fiscale) and the
// 11-digit VAT number (partita IVA), which companies also use as their tax code.
namespace taxcode {

// Blanks removed, upper case: the form the store keeps.
QString normalized(const QString& typed);

// The control character of a personal code, from its first 15 characters (already upper case);
// a null QChar when they hold a character the code cannot hold.
QChar personalControlCharacter(const QString& first15);

// The check digit of a VAT number, from its first 10 digits; -1 when they are not 10 digits.
int vatCheckDigit(const QString& first10);

// What is wrong with a code, in Italian for the user; empty when it is valid or empty. Homonym
// codes, whose digits are replaced by L M N P Q R S T U V, are valid.
QString problem(const QString& code);

inline bool isValid(const QString& code) {
    return !code.isEmpty() && problem(code).isEmpty();
}

} // namespace taxcode
