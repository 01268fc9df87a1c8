// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PatientColumns.h"

#include "store/Recordset.h"

namespace patientcolumns {

void write(const QString& databasePath, qint64 id, const QString& column, const QString& value) {
    Recordset row;
    row.setDatabaseName(databasePath);
    // The ID goes in as a bound value.
    row.setRecordSource(QStringLiteral("SELECT * FROM Pazienti WHERE ID = ?"), {id});
    row.refresh();
    // Compared as text, so an unchanged value or a missing card returns before any update is sent.
    if (!row.hasCurrent() || row.text(column) == value)
        return;
    row.setValue(column, value);
    row.update();
}

} // namespace patientcolumns
