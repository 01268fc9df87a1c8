// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// Dates, day numbers and amounts as the practice reads and types them, whatever the machine's
// locale is.
namespace fmt {

// "dd/mm/yyyy"; an invalid date gives "".
QString dateText(const QDate& date);

// Reads a typed date: "3 1 90", "3/1/1990", "03-01-90", "3.1.90", "03011990". Two-digit years
// 00-29 are 2000-2029, 30-99 are 1930-1999. Impossible dates (31/02/2005) give nothing.
std::optional<QDate> parseDate(const QString& text);

// Days from 01/01/1960 to the date, and back.
qint64 dayNumber(const QDate& date);
QString dayNumberText(const QDate& date);
QDate dateOfDayNumber(qint64 day);

// "venerdì", "marzo" and the long form "venerdì 3 marzo  2006" (two blanks before the year).
QString weekdayName(const QDate& date);
QString monthName(int month);
QString longDate(const QDate& date);

// The number at the start of the text, "." before the decimals: "12.5 euro" is 12.5, "12,5" is 12,
// "abc" is 0. Decimals past the fourth are rounded.
Amount readAmount(const QString& text);

// What the entry screens accept in an amount box: digits with at most one decimal separator
// ("." or ","), an optional sign, blanks around. The comma is refused afterwards by its own check.
bool isNumberText(const QString& text);
// The strict form the store accepts for an amount: an optional sign, digits, at most one ".".
std::optional<Amount> parseAmount(const QString& text);

// Plain decimal text, "." before decimals, no grouping, no trailing zeros: 50, 50.5, 1200.
QString amountText(Amount amount);

// A value as an amount column holds it: an amount only when it is a whole number within what the
// store writes (Amount::kStoredLimit). NULL is no amount; text, a real number or a whole number
// past the limit was not written by this program and cannot be read as an amount.
std::optional<Amount> storedAmount(const QVariant& stored);
// Neither NULL nor an amount.
bool isUnreadableAmount(const QVariant& stored);
// How a stored value is shown: an amount as its plain decimal text, NULL as "", anything else as
// stored (the engine's text of it).
QString storedAmountText(const QVariant& stored);

// A number given in units of 10^-decimals, in the Italian number format with thousands grouped:
// (193600, 0) is "193.600", (51646, 2) is "516,46", (-5, 2) is "-0,05".
QString groupedNumber(std::int64_t scaled, int decimals);

// "€ 1.234,50"; negative amounts read "-€ 1.234,50".
QString currencyText(Amount amount);
// Reads currency text back ("€ 1.234,50", "€ 0.00", "-€ 5,00"), sums past the 14 whole digits
// of a typed amount included; anything else gives nothing.
std::optional<Amount> parseCurrencyText(const QString& text);
// "€ 0,00" and "€ 0.00" (and any other zero currency text) count as zero.
bool isZeroCurrencyText(const QString& text);

} // namespace fmt
