#include "store/DatabaseCopy.h"

#include "store/Connection.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QFileInfo>

namespace databasecopy {

namespace {

QString columnList(const TableDef& table) {
    QStringList names;
    for (const ColumnDef& c : table.columns)
        names << schema::quoted(c.name);
    return names.join(QStringLiteral(", "));
}

// The row count and the sum of every money column, as one row of numbers.
QVariantList figuresOf(Database& db, const TableDef& table) {
    QStringList sums{QStringLiteral("COUNT(*)")};
    for (const ColumnDef& c : table.columns)
        if (c.kind == ColumnKind::Amount)
            sums << QStringLiteral("COALESCE(SUM(%1), 0)").arg(schema::quoted(c.name));
    Statement st(db, QStringLiteral("SELECT %1 FROM %2")
                         .arg(sums.join(QStringLiteral(", ")), schema::quoted(table.name)));
    st.bind({});
    QVariantList figures;
    if (st.step())
        for (int i = 0; i < sums.size(); ++i)
            figures << st.int64(i);
    return figures;
}

// Copies the table's rows and counter; returns how many rows were copied.
qint64 copyTable(Database& source, Database& target, const TableDef& table) {
    const QString columns = columnList(table);
    Statement rows(
        source,
        QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(columns, schema::quoted(table.name)));
    const QStringList marks(table.columns.size(), QStringLiteral("?"));
    Statement insert(target, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(schema::quoted(table.name), columns, marks.join(u',')));
    rows.bind({});
    QVariantList values;
    while (rows.step()) {
        values.clear();
        for (int c = 0; c < table.columns.size(); ++c)
            values << rows.value(c);
        insert.bind(values).run();
    }
    target.connection().setCounter(table, source.connection().counter(table));
    const QVariantList expected = figuresOf(source, table);
    const QVariantList copied = figuresOf(target, table);
    if (copied != expected)
        throw StoreError(StoreErrorCode::Sql,
                         QStringLiteral("la copia della tabella %1 non corrisponde all'originale "
                                        "(righe e totali)")
                             .arg(table.name));
    return copied.value(0).toLongLong();
}

} // namespace

QList<TableCount> copy(const QString& from, const QString& to) {
    if (!Database::isServerLocation(to) && QFileInfo::exists(to))
        throw StoreError(StoreErrorCode::CannotCreate,
                         QStringLiteral("%1: il file esiste già").arg(to));
    const std::shared_ptr<Database> source = Database::open(from);
    QList<TableCount> counts;
    Database::createWith(to, [&](Database& target) {
        for (const TableDef& table : schema::tables()) {
            counts.append({table.name, copyTable(*source, target, table)});
        }
    });
    return counts;
}

} // namespace databasecopy
