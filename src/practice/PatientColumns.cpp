// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientColumns.h"

#include "store/Recordset.h"

namespace patientcolumns {

namespace {

// Opens the single Pazienti row with this ID; hasCurrent() afterwards tells whether the card
// exists.
void openRow(Recordset& row, const QString& databasePath, qint64 id) {
    row.setDatabaseName(databasePath);
    row.setRecordSource(QStringLiteral("SELECT * FROM Pazienti WHERE ID = ?"), {id});
    row.refresh();
}

} // namespace

void write(const QString& databasePath, qint64 id, const QString& column, const QString& value) {
    Recordset row;
    openRow(row, databasePath, id);
    // A missing card or an unchanged value returns before setValue, so nothing is written.
    if (!row.hasCurrent() || row.text(column) == value)
        return;
    row.setValue(column, value);
    row.update();
}

std::optional<QString> read(const QString& databasePath, qint64 id, const QString& column) {
    Recordset row;
    openRow(row, databasePath, id);
    if (!row.hasCurrent())
        return std::nullopt;
    return row.text(column);
}

// A missing card counts as not ticked, as the header promises.
bool flag(const QString& databasePath, qint64 id, const QString& column) {
    Recordset row;
    openRow(row, databasePath, id);
    return row.hasCurrent() && row.flag(column);
}

} // namespace patientcolumns
