#include "store/Ledger.h"

#include "store/Schema.h"

namespace ledger {

QString periodSelect(const QString& columns, const QString& orderBy) {
    // Selecting the IDs through the day-number index first lets the engine read the rows in ID
    // order without sorting whole rows.
    return QStringLiteral("SELECT %1 FROM Fatti WHERE Fatti.ID IN (SELECT ID FROM Fatti WHERE %2 "
                          "BETWEEN ? AND ?) ORDER BY %3")
        .arg(columns, QString::fromLatin1(schema::kDayNumberExpr), orderBy);
}

QString patientSelect(const QString& columns) {
    return QStringLiteral("SELECT %1 FROM Fatti WHERE CodicePaziente = ? ORDER BY Fatti.ID")
        .arg(columns);
}

} // namespace ledger
