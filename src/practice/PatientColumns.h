// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace patientcolumns {

// Writes one column of a card (`Pazienti`) straight into its row, under the same "still holds
// what was read" rule as every other write. Nothing is written when the card is gone or already
// holds the value. Throws StoreError.
void write(const QString& databasePath, qint64 id, const QString& column, const QString& value);
// One column of a card as its box shows it; nothing when no card has that ID. Throws StoreError.
std::optional<QString> read(const QString& databasePath, qint64 id, const QString& column);
// A ticked column of a card; false when no card has that ID. Throws StoreError.
bool flag(const QString& databasePath, qint64 id, const QString& column);

} // namespace patientcolumns
