// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The price list's entries, as the Tariffario file holds them one a line (quoted): each the
// description, the marker " ( )", 251 blanks and the fee as typed (or nothing), in
// case-insensitive alphabetical order. The editor writes them; the estimate and the treatment
// entry pick from them with the rules below.
namespace pricelist {

inline constexpr int kPadding = 251;

// A description can never carry a double quote or a line break into the file: a double quote
// becomes an apostrophe, CR and LF a blank.
QString cleanDescription(const QString& description);
QString makeEntry(const QString& description, const QString& fee);

// The description: the first 100 characters, trimmed (the marker stays when it fits).
QString description(const QString& entry);
// The fee as the picking screens take it: the last 8 characters, trimmed.
QString pickedFee(const QString& entry);
// The fee as the editor shows it: the last 10 characters, trimmed.
QString editorFee(const QString& entry);

// A fee as the editor takes it: digits with at most one "." (no comma, no sign).
bool isValidFee(const QString& fee);

// Sorts entries alphabetically, ignoring case; equal entries keep their order.
void sortEntries(QStringList& entries);

// The price list in the store (Tariffario): its entries in order, each kept whole, so every
// screen reads description and fee with the rules above. One indexed read. Throws StoreError.
QStringList readStored(Database& db);
// The bytes of the Tariffario file the stored list was imported from, while it was not written
// since.
std::optional<QByteArray> storedOriginal(Database& db);
// Replaces the stored list in one transaction, other workstations kept out meanwhile. With
// `asRead` (what `readStored` gave), only while the store still holds it: otherwise nothing is
// written and ChangedElsewhere is thrown. `original`: the file's bytes, for the import; any other
// write drops them. Throws StoreError.
void writeStored(Database& db, const QStringList& entries,
                 const std::optional<QStringList>& asRead = std::nullopt,
                 const std::optional<QByteArray>& original = std::nullopt);

} // namespace pricelist
