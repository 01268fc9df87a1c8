// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/DatabaseCopy.h"

#include "store/AmountSums.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace databasecopy {

namespace {

// Gives the quoted column names in the order of the table definition. The SELECT and the INSERT
// both use this one order, so value c read from the source always lands in column c of the target.
QString columnList(const TableDef& table) {
    QStringList names;
    for (const ColumnDef& c : table.columns)
        names << schema::quoted(c.name);
    return names.join(QStringLiteral(", "));
}

// The row count and the exact sum of every money column.
sums::AmountSums figuresOf(Database& db, const TableDef& table) {
    QStringList amounts;
    for (const ColumnDef& c : table.columns)
        if (c.kind == ColumnKind::Amount)
            amounts << c.name;
    // The condition `1 = 1` with no parameters selects every row, so the figures cover the whole
    // table.
    return sums::sumAmounts(db, table.name, {QStringLiteral("1 = 1"), {}}, amounts);
}

// A checksum of every value of the table in ID order, the same on every engine: text and
// numbers as their UTF-8 text, bytes as they are, each with its kind and length.
QByteArray checksumOf(Database& db, const TableDef& table) {
    // Rows are read in ID order and columns in schema order, so two engines holding the same rows
    // feed the hash the same sequence.
    Statement rows(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY ID")
                           .arg(columnList(table), schema::quoted(table.name)));
    rows.bind({});
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (rows.step()) {
        for (int c = 0; c < table.columns.size(); ++c) {
            const QVariant value = rows.value(c);
            const bool bytes = value.typeId() == QMetaType::QByteArray;
            const QByteArray data = !value.isValid() || value.isNull() ? QByteArray()
                                    : bytes                            ? value.toByteArray()
                                                                       : value.toString().toUtf8();
            // Each value is hashed as its kind byte, its length and a colon, then its bytes. The
            // kind keeps NULL apart from empty text. The length keeps "ab","c" (t2:ab t1:c) apart
            // from "a","bc" (t1:a t2:bc), which would otherwise hash the same bytes.
            const char kind = !value.isValid() || value.isNull() ? 'n' : bytes ? 'b' : 't';
            hash.addData(QByteArrayView(&kind, 1));
            hash.addData(QByteArray::number(data.size()) + ':');
            hash.addData(data);
        }
    }
    return hash.result();
}

// Copies the table's rows and counter; returns how many rows were copied.
qint64 copyTable(Database& source, Database& target, const TableDef& table) {
    const QString columns = columnList(table);
    Statement rows(
        source,
        QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(columns, schema::quoted(table.name)));
    // One ? mark per column, in the same order as the column list.
    const QStringList marks(table.columns.size(), QStringLiteral("?"));
    Statement insert(target, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(schema::quoted(table.name), columns, marks.join(u',')));
    // The empty bind resets the statement before the first step.
    rows.bind({});
    QVariantList values;
    while (rows.step()) {
        values.clear();
        for (int c = 0; c < table.columns.size(); ++c)
            values << rows.value(c);
        // Each bind resets the insert and clears the previous row's values before it runs again.
        insert.bind(values).run();
    }
    // The counter is copied as it stands rather than derived from the rows, because it can be
    // above the highest stored ID when reserved numbers were never used.
    target.connection().setCounter(table, source.connection().counter(table));
    const sums::AmountSums expected = figuresOf(source, table);
    const sums::AmountSums copied = figuresOf(target, table);
    // Compared inside the target's creating transaction. Throwing here makes `createWith` leave no
    // practice behind, and the caller sees the table that did not match.
    if (copied != expected ||
        (table.checksummed && checksumOf(source, table) != checksumOf(target, table)))
        throw StoreError(StoreErrorCode::Sql,
                         QStringLiteral("la copia della tabella %1 non corrisponde all'originale "
                                        "(righe, totali e contenuto)")
                             .arg(table.name));
    return copied.rows;
}

} // namespace

void snapshot(Database& server, const QString& file) {
    // The target file must not exist yet.
    if (QFileInfo::exists(file))
        throw StoreError(StoreErrorCode::CannotCreate,
                         QStringLiteral("%1: il file esiste già").arg(file));
    // Every table, and its totals compared, seen at the one moment the transaction began.
    server.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    try {
        // Every table is copied inside the one transaction `createWith` runs `fill` in.
        Database::createWith(file, [&](Database& target) {
            for (const TableDef& table : schema::tables())
                copyTable(server, target, table);
        });
    } catch (const StoreError&) {
        // Ends the read-only transaction on the server before the error goes on to the caller.
        server.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    // Nothing was written on the server; the commit only ends the snapshot.
    server.exec(QStringLiteral("COMMIT"));
}

QList<TableCount> copy(const QString& from, const QString& to) {
    // The existence test applies only to a file target.
    if (!Database::isServerLocation(to) && QFileInfo::exists(to))
        throw StoreError(StoreErrorCode::CannotCreate,
                         QStringLiteral("%1: il file esiste già").arg(to));
    const std::shared_ptr<Database> source = Database::open(from);
    QList<TableCount> counts;
    Database::createWith(to, [&](Database& target) {
        for (const TableDef& table : schema::tables()) {
            // The counts are gathered while the target is being filled. When any table fails,
            // `createWith` throws and no list is returned.
            counts.append({table.name, copyTable(*source, target, table)});
        }
    });
    return counts;
}

} // namespace databasecopy
