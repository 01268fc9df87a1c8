// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/InvoiceRecord.h"

#include "common/ItalianFormats.h"
#include "store/Database.h"
#include "store/InvoiceRegister.h"
#include "store/Schema.h"
#include "store/StoreError.h"

// Advances the number first, then adds the ledger row, the register line and the notes line, each
// only when the record has it, all in one Transaction committed only at the end; any throw before
// the commit leaves nothing stored. The ledger row comes before the register line because the
// register line carries the ledger row's ID.
void recordInvoice(Database& db, const InvoiceRecord& record) {
    Transaction tx(db);
    // Only over the number the invoice was printed with: another workstation that issued one
    // meanwhile is never overwritten.
    db.exec(QStringLiteral("UPDATE Setup SET numeroprogr = ? WHERE TRIM(numeroprogr) = ?"),
            {record.nextNumber, record.number});
    // No row updated means either Setup no longer holds the printed number, because another
    // workstation has advanced it (ChangedElsewhere), or Setup has no row at all (RowMissing); the
    // COUNT tells the two apart.
    if (db.changes() == 0)
        throw StoreError(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Setup")).toLongLong()
                             ? StoreErrorCode::ChangedElsewhere
                             : StoreErrorCode::RowMissing,
                         QStringLiteral("numeroprogr: ") + record.nextNumber);
    // Stays empty when the record has no ledger row, so the register line is then added with no
    // ledger link.
    std::optional<qint64> ledgerRow;
    if (const auto& row = record.row) {
        const qint64 id = db.reserveId(*schema::table(QStringLiteral("Fatti")));
        ledgerRow = id;
        db.exec(QStringLiteral("INSERT INTO Fatti (ID, Nome, Cognome, CodicePaziente, Data, "
                               "\"Prestazione eseguita\", Fatturato, DateDiffer) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, row->firstName, row->surname, QString::number(row->patientId),
                 row->date.toString(Qt::ISODate), row->description,
                 QVariant::fromValue<qint64>(row->invoiced.units), fmt::dayNumberText(row->date)});
    }
    // The register's total is the fee plus the stamp duty, e.g. 100.00 + 2.00 gives 102.00; the
    // invoice number is the Setup text read as an integer.
    if (const auto& issued = record.issued)
        invoiceregister::add(db, {record.number.toLongLong(), issued->date, issued->patientId,
                                  issued->fee, issued->stampDuty, issued->fee + issued->stampDuty,
                                  issued->traceable, ledgerRow});
    if (const auto& notes = record.notes) {
        const QVariant stored = db.scalar(
            QStringLiteral("SELECT Appunti FROM Pazienti WHERE ID = ?"), {notes->patientId});
        // The notes as read, or the line would be added over another workstation's edit.
        QVariantList params{notes->addTo(stored.toString()), notes->patientId};
        // The condition holds only while the column still has the value just read; it may add its
        // own values to params, so the update is built after it.
        const QString notesAsRead = schema::holdsAsRead(QStringLiteral("Appunti"), stored, params);
        db.exec(QStringLiteral("UPDATE Pazienti SET Appunti = ? WHERE ID = ? AND ") + notesAsRead,
                params);
        // Nothing updated means the card is gone or its notes changed since the read; the throw
        // comes before the commit, so the number and rows above are not kept either.
        if (db.changes() == 0)
            throw StoreError(StoreErrorCode::RowMissing, QStringLiteral("Pazienti"));
    }
    tx.commit();
}
