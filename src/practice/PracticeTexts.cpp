// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PracticeTexts.h"

#include "store/Database.h"
#include "store/StoreError.h"

namespace practicetexts {

namespace {

// Save refuses empty keys and keys longer than this.
constexpr int kMaxKeyLength = 64;

// The column order must match the indexes 0 to 4 that versionFrom reads.
const QString kColumns = QStringLiteral("Chiave, Versione, Testo, Salvato, Utente");

// A version that is not a whole number reads as 0. Salvato is parsed as ISO text.
Version versionFrom(const Statement& st) {
    return {st.text(0), int(st.wholeNumber(1).value_or(0)), st.text(2),
            QDateTime::fromString(st.text(3), Qt::ISODate), st.text(4)};
}

// Reads the first row only, or nothing when there is none.
std::optional<Version> first(Statement& st) {
    if (!st.step())
        return std::nullopt;
    return versionFrom(st);
}

} // namespace

// The newest version is the one with the highest number.
std::optional<Version> current(Database& db, const QString& key) {
    Statement st(db, QStringLiteral("SELECT %1 FROM TestiStudio WHERE Chiave = ? "
                                    "ORDER BY Versione DESC LIMIT 1")
                         .arg(kColumns));
    st.bind({key});
    return first(st);
}

std::optional<Version> version(Database& db, const QString& key, int number) {
    Statement st(db, QStringLiteral("SELECT %1 FROM TestiStudio WHERE Chiave = ? AND Versione = ?")
                         .arg(kColumns));
    st.bind({key, number});
    return first(st);
}

// Oldest version first.
QList<Version> history(Database& db, const QString& key) {
    Statement st(db, QStringLiteral("SELECT %1 FROM TestiStudio WHERE Chiave = ? ORDER BY Versione")
                         .arg(kColumns));
    st.bind({key});
    QList<Version> versions;
    while (st.step())
        versions << versionFrom(st);
    return versions;
}

// Saving text identical to the newest version adds no row and returns that version's number.
// Otherwise the number is newest + 1 (3 becomes 4), or 1 for a new key. The time is stored as UTC
// ISO text. The error shows at most 80 characters of the key.
int save(Database& db, const QString& key, const QString& text, const QString& user,
         const QDateTime& now) {
    if (key.isEmpty() || key.size() > kMaxKeyLength)
        throw StoreError(StoreErrorCode::PendingEditsNotWritable,
                         QStringLiteral("TestiStudio.Chiave: %1").arg(key.left(80)));
    Transaction tx(db);
    const std::optional<Version> newest = current(db, key);
    if (newest && newest->text == text)
        return newest->number;
    const int number = newest ? newest->number + 1 : 1;
    // Two workstations saving the same key at once: the unique index refuses the second.
    db.exec(QStringLiteral("INSERT INTO TestiStudio (%1) VALUES (?, ?, ?, ?, ?)").arg(kColumns),
            {key, number, text, now.toUTC().toString(Qt::ISODate), user});
    tx.commit();
    return number;
}

} // namespace practicetexts
