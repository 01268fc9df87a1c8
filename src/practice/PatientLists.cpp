// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientLists.h"

#include "store/Database.h"
#include "store/Schema.h"

#include <QVariant>

namespace patientlists {

namespace {

// Any stored kind other than "Memo" reads as the works-to-do list, so `kindName` and this map
// "Lavori" and "Memo" back and forth.
Kind kindOf(const QString& name) {
    return name == kindName(Kind::Memo) ? Kind::Memo : Kind::WorksToDo;
}

} // namespace

QString kindName(Kind kind) {
    return kind == Kind::Memo ? QStringLiteral("Memo") : QStringLiteral("Lavori");
}

// The works-to-do list's file has no suffix; only the memo's has one.
QString fileSuffix(Kind kind) {
    return kind == Kind::Memo ? QStringLiteral("Memo") : QString();
}

// No items gives an invalid QVariant, which is stored as NULL. Otherwise each item's double quotes
// become apostrophes and its CR and LF become blanks, so splitting on LF gives back the same count
// of items: {"a\nb", "c"} is stored as "a b" LF "c".
QVariant joined(const QStringList& items) {
    if (items.isEmpty())
        return {};
    QStringList clean = items;
    for (QString& item : clean)
        item.replace(u'"', u'\'').replace(u'\r', u' ').replace(u'\n', u' ');
    return clean.join(u'\n');
}

// A NULL value gives no items. An empty text that is not NULL splits into one empty item.
QStringList split(const QVariant& stored) {
    if (!stored.isValid() || stored.isNull())
        return {};
    return stored.toString().split(u'\n');
}

// With no row, the result has `exists` false, no items and no `original`. A NULL `Originale` also
// leaves `original` unset.
StoredList read(Database& db, qint64 patientId, Kind kind) {
    Statement st(db, QStringLiteral("SELECT Voci, Originale FROM ElenchiPazienti "
                                    "WHERE IDPaziente = ? AND Tipo = ?"));
    st.bind({patientId, kindName(kind)});
    StoredList list;
    if (!st.step())
        return list;
    list.exists = true;
    list.items = split(st.value(0));
    if (!st.isNull(1))
        list.original = st.value(1).toByteArray();
    return list;
}

// The INSERT that does nothing on conflict makes sure the row exists, so the UPDATE always has a
// row to match. The UPDATE clears `Originale`, because the list no longer matches the imported
// file.
void write(Database& db, qint64 patientId, Kind kind, const QStringList& items,
           const std::optional<QStringList>& asRead) {
    const QVariant text = joined(items);
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO ElenchiPazienti (IDPaziente, Tipo) VALUES (?, ?) "
                           "ON CONFLICT (IDPaziente, Tipo) DO NOTHING"),
            {patientId, kindName(kind)});
    // The parameters follow the placeholders: the new `Voci` for SET, then the ID and kind, then
    // whatever `holdsAsRead` appends for its own condition.
    QVariantList params{text};
    QString condition = QStringLiteral("IDPaziente = ? AND Tipo = ?");
    params << patientId << kindName(kind);
    if (asRead)
        condition += QStringLiteral(" AND ") +
                     schema::holdsAsRead(QStringLiteral("Voci"), joined(*asRead), params);
    db.exec(QStringLiteral("UPDATE ElenchiPazienti SET Voci = ?, Originale = NULL WHERE ") +
                condition,
            params);
    // The row exists after the INSERT, so zero changed rows means the `asRead` condition failed.
    // The throw comes before the commit.
    if (db.changes() == 0)
        throw StoreError(StoreErrorCode::ChangedElsewhere, kindName(kind),
                         {{QStringLiteral("Voci"), text.toString()}});
    tx.commit();
}

// Unlike `write`, the list keeps the file's bytes, and an existing list of that kind is left
// untouched; `changes()` tells whether the row went in.
bool insertImported(Database& db, qint64 patientId, Kind kind, const QStringList& items,
                    const QByteArray& original) {
    db.exec(QStringLiteral("INSERT INTO ElenchiPazienti (IDPaziente, Tipo, Voci, Originale) "
                           "VALUES (?, ?, ?, ?) ON CONFLICT (IDPaziente, Tipo) DO NOTHING"),
            {patientId, kindName(kind), joined(items), original});
    return db.changes() > 0;
}

// It opens no transaction of its own, so it runs in the caller's transaction.
void removeOf(Database& db, qint64 patientId) {
    db.exec(QStringLiteral("DELETE FROM ElenchiPazienti WHERE IDPaziente = ?"), {patientId});
}

// Ordered by card ID, then by the stored kind's text; each kind is read back through `kindOf`.
QList<ListKey> storedLists(Database& db) {
    Statement st(db, QStringLiteral("SELECT IDPaziente, Tipo FROM ElenchiPazienti "
                                    "ORDER BY IDPaziente, Tipo"));
    st.bind({});
    QList<ListKey> keys;
    while (st.step())
        keys.append({st.int64(0), kindOf(st.text(1))});
    return keys;
}

} // namespace patientlists
