// SPDX-License-Identifier: GPL-3.0-or-later

#include "StoreState.h"

#include "store/Recordset.h"

#include <QJsonObject>

// Values are kept by position, and other code relies on the positions: the first card value is
// overwritten with a transaction tag and the fifth holds daf.
const QStringList StoreState::kCardColumns = {"cognome",         "Nome", "Indirizzo",
                                              "Data di nascita", "daf",  "Appunti"};
// The first row value is the patient code, which rowsOf compares with a card's ID as text.
const QStringList StoreState::kRowColumns = {"CodicePaziente", "Data", "Prestazione eseguita",
                                             "Dovuto", "Pagato"};

namespace {

// Reads one table into ID → display texts. The column names are quoted because some contain
// spaces. ID is selected first, so column 0 is the key and columns 1..n follow the given order.
QMap<qint64, QStringList> readTable(const QString& path, const QString& table,
                                    const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << u'"' + c + u'"';
    Recordset source;
    source.setDatabaseName(path);
    source.setRecordSource(
        QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY ID").arg(quoted.join(u','), table));
    source.refresh();
    QMap<qint64, QStringList> rows;
    for (int r = 0; r < source.recordCount(); ++r) {
        QStringList values;
        for (int c = 1; c <= columns.size(); ++c)
            values << source.textAt(r, c);
        // A duplicate ID would replace the earlier entry, since QMap keeps one value per key.
        rows.insert(source.textAt(r, 0).toLongLong(), values);
    }
    return rows;
}

// Turns the "v" array into strings; entries that are not strings become empty strings.
QStringList valuesOf(const QJsonObject& change) {
    QStringList values;
    for (const QJsonValue& v : change.value(QStringLiteral("v")).toArray())
        values << v.toString();
    return values;
}

} // namespace

// Builds the state from what the database holds now, for comparison with the expected state or as
// a starting point.
StoreState StoreState::read(const QString& databasePath) {
    StoreState state;
    state.cards = readTable(databasePath, QStringLiteral("Pazienti"), kCardColumns);
    state.rows = readTable(databasePath, QStringLiteral("Fatti"), kRowColumns);
    return state;
}

// Changes are applied in their recorded order. An object is checked for card, row, dropCard,
// dropRow, then eraseAll, and the first key found decides what it does; an object with none of
// them is ignored. Storing an existing ID replaces its values.
void StoreState::apply(const QJsonArray& changes) {
    for (const QJsonValue& item : changes) {
        const QJsonObject change = item.toObject();
        if (change.contains(u"card")) {
            cards.insert(change.value(u"card").toInteger(), valuesOf(change));
        } else if (change.contains(u"row")) {
            rows.insert(change.value(u"row").toInteger(), valuesOf(change));
        } else if (change.contains(u"dropCard")) {
            const qint64 id = change.value(u"dropCard").toInteger();
            // The card's rows are collected before anything is removed, so the card and its rows
            // go together.
            for (qint64 row : rowsOf(id))
                rows.remove(row);
            cards.remove(id);
        } else if (change.contains(u"dropRow")) {
            rows.remove(change.value(u"dropRow").toInteger());
        } else if (change.contains(u"eraseAll")) {
            cards.clear();
            rows.clear();
        }
    }
}

// Matches on text, so card 42 owns rows whose code column reads exactly "42". Keys come back in
// ascending order because QMap is ordered.
QList<qint64> StoreState::rowsOf(qint64 card) const {
    const QString code = QString::number(card);
    QList<qint64> ids;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (it.value().value(0) == code)
            ids << it.key();
    return ids;
}

// Compares this expected state with the database's. It reports IDs missing from the database,
// columns whose text differs (cut to 60 characters) and IDs never written. With 13 lines and limit
// 10, 10 are kept and "... and 3 more" is added.
QStringList StoreState::differences(const StoreState& actual, int limit) const {
    QStringList lines;
    auto compare = [&](const char* what, const QMap<qint64, QStringList>& expected,
                       const QMap<qint64, QStringList>& found, const QStringList& columns) {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (!found.contains(it.key())) {
                lines << QStringLiteral("%1 %2 missing").arg(what).arg(it.key());
                continue;
            }
            const QStringList& got = found[it.key()];
            for (int c = 0; c < columns.size(); ++c)
                if (it.value().value(c) != got.value(c))
                    lines << QStringLiteral("%1 %2 %3: expected \"%4\", found \"%5\"")
                                 .arg(what)
                                 .arg(it.key())
                                 .arg(columns[c], it.value().value(c).left(60),
                                      got.value(c).left(60));
        }
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            if (!expected.contains(it.key()))
                lines << QStringLiteral("%1 %2 present but never written").arg(what).arg(it.key());
    };
    compare("card", cards, actual.cards, kCardColumns);
    compare("ledger row", rows, actual.rows, kRowColumns);
    if (lines.size() > limit) {
        const qsizetype more = lines.size() - limit;
        lines = lines.mid(0, limit);
        lines << QStringLiteral("... and %1 more").arg(more);
    }
    return lines;
}
