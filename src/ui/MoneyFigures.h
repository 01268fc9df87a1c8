// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Amount.h"
#include "practice/Ledger.h"

#include <QString>
#include <optional>

class Dialogs;
class QLabel;
class QLineEdit;
class QWidget;

// How the money screens show their sums, and tell about the ledger rows whose amounts they could
// not read (shown as stored and left out of the sums).
namespace moneyfigures {

// Shown in a figure's box instead of a sum too large to show, with the tip saying why.
inline const QString kOutOfRange = QStringLiteral("Fuori limite");
inline const QString kOutOfRangeTip =
    QStringLiteral("Il totale supera l'importo più grande che il programma può mostrare.");
inline const QString kUnreadable = QStringLiteral("Importi non leggibili nelle righe: ");

// The sum as currency text ("€ 1.234,50"), or kOutOfRange.
QString text(const AmountSum& sum);
// Shows the sum in a figure's box; nothing empties it.
void show(QLabel* box, const std::optional<AmountSum>& sum);
void show(QLineEdit* box, const std::optional<AmountSum>& sum);

// The message naming the rows by their ID (the number the grids show) with date and description:
// "Importi non leggibili nelle righe: 12 (05/03/2025, Visita); 15 (06/03/2025, Versamento)",
// and " e altre N" past the rows named. Empty when there are none.
QString unreadableMessage(const ledger::UnreadableRows& rows);

// Tells the user about the rows once: the same rows found again (the screen becoming active again)
// are not told again.
class UnreadableNotice {
public:
    void tell(Dialogs& dialogs, QWidget* parent, const ledger::UnreadableRows& rows);

private:
    QString m_told;
};

} // namespace moneyfigures
