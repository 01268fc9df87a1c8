// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

namespace patientcolumns {

// Writes one column of a card (`Pazienti`) straight into its row, under the same "still holds
// what was read" rule as every other write. Nothing is written when the card is gone or already
// holds the value. Throws StoreError.
void write(const QString& databasePath, qint64 id, const QString& column, const QString& value);

} // namespace patientcolumns
