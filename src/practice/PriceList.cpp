// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PriceList.h"

#include "store/Database.h"

#include <QRegularExpression>
#include <algorithm>

namespace pricelist {

// Replaces in place. writeStored runs it on whole entries, so the fee part is cleaned too.
QString cleanDescription(const QString& description) {
    QString clean = description;
    clean.replace(u'"', u'\'').replace(u'\r', u' ').replace(u'\n', u' ');
    return clean;
}

// Example: "Otturazione" and "80" give "Otturazione ( )", 251 blanks, "80"; editorFee then reads
// "80".
QString makeEntry(const QString& description, const QString& fee) {
    return cleanDescription(description) + QStringLiteral(" ( )") + QString(kPadding, u' ') + fee;
}

// The 251 blanks keep the fee well past the first 100 characters.
QString description(const QString& entry) {
    return entry.left(100).trimmed();
}

// A fee of 9 or 10 characters shows whole in the editor but is cut here.
QString pickedFee(const QString& entry) {
    return entry.right(8).trimmed();
}

QString editorFee(const QString& entry) {
    return entry.right(10).trimmed();
}

// Accepts "12", "12.", "12.50", ".5"; refuses "", ".", "1,5", "-3".
bool isValidFee(const QString& fee) {
    // Anchored to the very end: a "$" would also let a fee end in a line feed.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d+\\.?\\d*|\\.\\d+")));
    return plain.match(fee).hasMatch();
}

void sortEntries(QStringList& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

// Posizione runs from 1 in the order writeStored was given.
QStringList readStored(Database& db) {
    Statement st(db, QStringLiteral("SELECT Voce FROM Tariffario ORDER BY Posizione"));
    st.bind({});
    QStringList entries;
    while (st.step())
        entries << st.text(0);
    return entries;
}

// No row with the bytes gives an invalid QVariant, and so nothing.
std::optional<QByteArray> storedOriginal(Database& db) {
    const QVariant bytes = db.scalar(QStringLiteral(
        "SELECT TariffarioOriginale FROM Setup WHERE TariffarioOriginale IS NOT NULL"));
    if (!bytes.isValid())
        return std::nullopt;
    return bytes.toByteArray();
}

// The comparison with asRead runs after the lock, so no other write can fall between check and
// replacement; an empty asRead writes only into an empty list.
void writeStored(Database& db, const QStringList& entries, const std::optional<QStringList>& asRead,
                 const std::optional<QByteArray>& original) {
    Transaction tx(db);
    db.lockForBulkWrite({QStringLiteral("Tariffario")});
    if (asRead && readStored(db) != *asRead)
        throw StoreError(StoreErrorCode::ChangedElsewhere, QStringLiteral("Tariffario"));
    db.exec(QStringLiteral("DELETE FROM Tariffario"));
    Statement insert(db, QStringLiteral("INSERT INTO Tariffario (Posizione, Voce, Descrizione, "
                                        "Importo) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < entries.size(); ++i) {
        // The line format carries no line break and no double quote, as in the file.
        const QString entry = cleanDescription(entries[i]);
        insert.bind({i + 1, entry, description(entry), editorFee(entry)}).run();
    }
    // Without original the column is set to NULL, so storedOriginal gives nothing afterwards.
    db.exec(QStringLiteral("UPDATE Setup SET TariffarioOriginale = ?"),
            {original ? QVariant(*original) : QVariant()});
    tx.commit();
}

} // namespace pricelist
