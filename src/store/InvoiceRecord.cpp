/*
 * Stores what printing an invoice writes, in one transaction: the next number in Setup, an
 * optional ledger row in Fatti, and an optional line added to the patient's notes in Pazienti. A
 * missing Setup or patient row throws before commit.
 */
#include "store/InvoiceRecord.h"

#include "common/ItalianFormats.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoreError.h"

void recordInvoice(Database& db, const InvoiceRecord& record) {
    Transaction tx(db);
    // The update touches every Setup row. Zero changes means Setup has no row, which throws before
    // commit.
    db.exec(QStringLiteral("UPDATE Setup SET numeroprogr = ?"), {record.nextNumber});
    if (db.changes() == 0)
        throw StoreError(StoreErrorCode::RowMissing, QStringLiteral("Setup"));
    if (const auto& row = record.row) {
        // The patient ID goes into CodicePaziente as text and the amount as integer units; these
        // are the forms Ledger's patientRows and amount sums compare and add. DateDiffer gets the
        // date's day number so that period queries find the row.
        const qint64 id = db.reserveId(*schema::table(QStringLiteral("Fatti")));
        db.exec(QStringLiteral("INSERT INTO Fatti (ID, Nome, Cognome, CodicePaziente, Data, "
                               "\"Prestazione eseguita\", Fatturato, DateDiffer) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, row->firstName, row->surname, QString::number(row->patientId),
                 row->date.toString(Qt::ISODate), row->description,
                 QVariant::fromValue<qint64>(row->invoiced.units), fmt::dayNumberText(row->date)});
    }
    if (const auto& notes = record.notes) {
        // The stored notes are read first so that addTo builds the new text from them. If the
        // patient is missing, the update changes no row, and that throws.
        const QVariant stored = db.scalar(
            QStringLiteral("SELECT Appunti FROM Pazienti WHERE ID = ?"), {notes->patientId});
        db.exec(QStringLiteral("UPDATE Pazienti SET Appunti = ? WHERE ID = ?"),
                {notes->addTo(stored.toString()), notes->patientId});
        if (db.changes() == 0)
            throw StoreError(StoreErrorCode::RowMissing, QStringLiteral("Pazienti"));
    }
    tx.commit();
}
