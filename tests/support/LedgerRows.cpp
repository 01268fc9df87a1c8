// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/LedgerRows.h"

#include "common/ItalianFormats.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QVariant>

namespace {

// Empty text becomes SQL NULL; otherwise the typed amount, such as "12.5", is stored as the whole
// number of units that parseAmount gives, not as text.
QVariant units(const QString& amount) {
    if (amount.isEmpty())
        return {};
    return QVariant::fromValue<qint64>(fmt::parseAmount(amount).value().units);
}

// Empty text becomes NULL rather than an empty string.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

qint64 insertLedgerRow(Database& db, const LedgerRow& row) {
    // The date is read as dd/mm/yyyy and stored in ISO form, e.g. 14/05/1970 becomes 1970-05-14.
    const QDate date = fmt::parseDate(row.date).value();
    // Empty takes the day number that dayNumberText derives from the date, "-" stores NULL, and
    // any other text is stored as given.
    QVariant day = row.dayNumber.isEmpty() ? QVariant(fmt::dayNumberText(date))
                   : row.dayNumber == u"-" ? QVariant()
                                           : QVariant(row.dayNumber);
    db.exec("INSERT INTO Fatti (Data, CodicePaziente, Dovuto, Pagato, Fatturato, Riferimento, "
            "PagamentiCtn, PagamentiBanca, versamentoCC, Prelievi, \"Prestazione eseguita\", "
            "DateDiffer, Cognome) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {date.toString(Qt::ISODate), textOrNull(row.patient), units(row.dovuto),
             units(row.pagato), units(row.fatturato), textOrNull(row.reference), units(row.cash),
             units(row.bank), units(row.deposit), units(row.withdraw), textOrNull(row.text), day,
             textOrNull(row.surname)});
    // The new ID is taken as the largest ID in Fatti, which is this row while IDs grow and nothing
    // else inserts in between.
    return db.scalar("SELECT MAX(ID) FROM Fatti").toLongLong();
}

void insertCard(Database& db, qint64 id, const QString& surname, const QStringList& columns,
                const QVariantList& values) {
    // ID and cognome always come first. Each extra column is quoted by schema::quoted and gets one
    // placeholder, so `values` must match `columns` in count and order. For example, {"Nome"} with
    // {"Anna"} gives three columns and three placeholders.
    QStringList names{"ID", "cognome"};
    QStringList marks{"?", "?"};
    for (const QString& c : columns) {
        names << schema::quoted(c);
        marks << "?";
    }
    db.exec(QStringLiteral("INSERT INTO Pazienti (%1) VALUES (%2)")
                .arg(names.join(u','), marks.join(u',')),
            QVariantList{id, surname} + values);
}
