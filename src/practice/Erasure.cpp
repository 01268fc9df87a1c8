// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/Erasure.h"

#include "common/ItalianFormats.h"
#include "practice/PatientLists.h"
#include "practice/PeriodontalExams.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>

namespace erasure {

bool isIrregular(const QString& toInvoice) {
    // Blank or whitespace-only text is regular, as is any text fmt::isZeroCurrencyText takes for
    // zero.
    const QString text = toInvoice.trimmed();
    return !text.isEmpty() && !fmt::isZeroCurrencyText(text);
}

int removeIrregularCards(Database& db) {
    Transaction tx(db);
    // The four tables it changes are locked before the cards are read, all inside the transaction.
    db.lockForBulkWrite({QStringLiteral("Pazienti"), QStringLiteral("Fatti"),
                         QStringLiteral("ElenchiPazienti"), QStringLiteral("EsamiParodontali")});
    QList<qint64> irregular;
    {
        Statement cards(db, QStringLiteral("SELECT ID, daf FROM Pazienti WHERE daf IS NOT "
                                           "NULL AND TRIM(daf) <> '' ORDER BY ID"));
        cards.bind({});
        while (cards.step())
            if (isIrregular(cards.text(1)))
                irregular << cards.int64(0);
    }
    Statement rows(db, QStringLiteral("DELETE FROM Fatti WHERE CodicePaziente = ?"));
    Statement card(db, QStringLiteral("DELETE FROM Pazienti WHERE ID = ?"));
    for (qint64 id : irregular) {
        // Ledger rows name their patient by the ID as text, so the ID is bound as a string here
        // but as a number for the card.
        rows.bind({QString::number(id)}).run();
        card.bind({id}).run();
        patientlists::removeOf(db, id);
        periodontalexams::removeOf(db, id);
    }
    tx.commit();
    return int(irregular.size());
}

void eraseAll(Database& db) {
    Transaction tx(db);
    db.lockForBulkWrite({QStringLiteral("Pazienti"), QStringLiteral("Fatti"),
                         QStringLiteral("ElenchiPazienti"), QStringLiteral("EsamiParodontali")});
    // Ledger rows go first, then cards, lists and exams, all under the same transaction and lock.
    db.exec(QStringLiteral("DELETE FROM Fatti"));
    db.exec(QStringLiteral("DELETE FROM Pazienti"));
    db.exec(QStringLiteral("DELETE FROM ElenchiPazienti"));
    db.exec(QStringLiteral("DELETE FROM EsamiParodontali"));
    tx.commit();
}

} // namespace erasure
