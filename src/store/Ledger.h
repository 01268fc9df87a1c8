#pragma once

#include <QString>

// Selections over the ledger Fatti shared by the money screens.
namespace ledger {

// SELECT text for the rows whose day number lies between two bounds, both included; bind the
// first and last day numbers as its two values. Day numbers compare as numbers, and rows without
// one (invoices not yet saved again) fall outside every period.
QString periodSelect(const QString& columns, const QString& orderBy = QStringLiteral("Fatti.ID"));

// SELECT text for one patient's rows in entry order; bind the patient's ID.
QString patientSelect(const QString& columns = QStringLiteral("*"));

} // namespace ledger
