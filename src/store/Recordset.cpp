// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Recordset.h"

#include "common/ItalianFormats.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Throws in every case, so callers may use it where a value is expected.
[[noreturn]] void fail(StoreErrorCode code, const QString& detail) {
    throw StoreError(code, detail);
}

// Invalid, null and whitespace-only values all count as empty.
bool isEmptyText(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// Numbers are true when non-zero, so -1 is true; text must be one of the listed words in either
// language, and anything else, such as "2", gives no answer, which toStorage refuses and flag()
// reads as false.
std::optional<bool> flagOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toLongLong() != 0;
    default:
        break;
    }
    const QString t = v.toString().trimmed().toLower();
    if (t.isEmpty() || t == u"0" || t == u"false" || t == u"falso" || t == u"no")
        return false;
    if (t == u"-1" || t == u"1" || t == u"true" || t == u"vero" || t == u"sì" || t == u"si")
        return true;
    return std::nullopt;
}

// A null flag reads as false while other nulls stay null; dates are stored as ISO text and parsed
// back here.
QVariant fromStorage(ColumnKind kind, const QVariant& stored) {
    if (!stored.isValid() || stored.isNull())
        return kind == ColumnKind::Flag ? QVariant(false) : QVariant();
    switch (kind) {
    case ColumnKind::Date:
        return QDate::fromString(stored.toString(), Qt::ISODate);
    case ColumnKind::Amount:
        // A value that cannot be read as an amount stays as stored, to be shown as it is.
        if (const std::optional<Amount> amount = fmt::storedAmount(stored))
            return QVariant::fromValue(*amount);
        return stored;
    case ColumnKind::Flag:
        // Stored flags are 1 or 0 (see toStorage); any non-zero number reads as true.
        return stored.toLongLong() != 0;
    case ColumnKind::Number:
    case ColumnKind::Counter:
        return stored.toLongLong();
    case ColumnKind::Picture:
        return stored.toByteArray();
    case ColumnKind::Text:
    case ColumnKind::Memo:
        break;
    }
    return stored.toString();
}

// Dates dd/mm/yyyy, amounts plain decimal, flags "Sì"/"No"; a null reads "".
QString displayOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return fmt::dateText(v.toDate());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    default:
        break;
    }
    // Amount is a registered custom type, so it is compared by id outside the switch.
    if (v.typeId() == QMetaType::fromType<Amount>().id())
        return fmt::amountText(v.value<Amount>());
    return v.toString();
}

// The table written by a SELECT of our own: the first name after FROM.
const TableDef* baseTableOf(const QString& sql) {
    // Matches the name with or without an opening double quote, letters including Latin-1 accented
    // ones; for example "SELECT * FROM \"Visite\" WHERE ..." gives Visite, then looked up in the
    // schema, or nullptr when it is not a table there.
    static const QRegularExpression from(
        QStringLiteral("\\bfrom\\s+\"?([\\w\\x{00C0}-\\x{00FF}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(sql);
    return m.hasMatch() ? schema::table(m.captured(1)) : nullptr;
}

} // namespace

// The stored form of a column: counters, amounts (stored as integer units), flags and numbers are
// integers; text, memo and dates are text; pictures and columns not in the schema accept anything.
ResultColumns::Form Recordset::formOf(const Column& column) {
    if (!column.known)
        return ResultColumns::Form::Any;
    switch (column.kind) {
    case ColumnKind::Counter:
    case ColumnKind::Amount:
    case ColumnKind::Flag:
    case ColumnKind::Number:
        return ResultColumns::Form::Integer;
    case ColumnKind::Text:
    case ColumnKind::Memo:
    case ColumnKind::Date:
        return ResultColumns::Form::Text;
    case ColumnKind::Picture:
        break;
    }
    return ResultColumns::Form::Any;
}

Recordset::Recordset(QObject* parent)
    : QObject(parent) {}

Recordset::~Recordset() = default;

void Recordset::setDatabaseName(const QString& path) {
    // The same path changes nothing, so the open rows and pending edits stay.
    if (path == m_path)
        return;
    // Rows read from the old file must not be written into the new one: pending edits go to the
    // old file, then the source lets go of it.
    close();
    // Dropping the database makes the next load() open the new path.
    m_db.reset();
    m_path = path;
}

// Takes effect only at the next refresh(); the open rows stay until then.
void Recordset::setRecordSource(const QString& source, const QVariantList& params) {
    m_source = source;
    m_params = params;
}

// A view writes into its base table, a table into itself; any other source into the first table
// named after FROM, or nullptr, which makes the source read-only.
const TableDef* Recordset::writtenTable() const {
    if (const ViewDef* view = schema::view(m_source))
        return schema::table(view->baseTable);
    if (const TableDef* table = schema::table(m_source))
        return table;
    return baseTableOf(m_source);
}

void Recordset::ensureOpen() const {
    if (!m_open)
        fail(StoreErrorCode::NoCurrentRow, QStringLiteral("record source not open"));
}

// Pending edits are written against the rows as read before the reload; the source then lands on
// its first row, or before it when empty.
void Recordset::refresh() {
    if (m_open)
        writePending();
    m_adding = false;
    m_pending.clear();
    load();
    land(m_keys.isEmpty() ? -1 : 0);
}

void Recordset::close() {
    if (!m_open)
        return;
    // Pending edits are written before the rows that would check them are cleared.
    writePending();
    m_open = false;
    m_adding = false;
    m_keys.clear();
    m_result.clear();
    m_row.clear();
    m_rowQuery.reset();
    m_pos = -1;
}

void Recordset::load() {
    // The source counts as closed until the end, so a throw midway leaves it closed rather than
    // half loaded.
    m_open = false;
    if (!m_db)
        m_db = Database::open(m_path);
    const ViewDef* view = schema::view(m_source);
    const TableDef* table = view ? nullptr : schema::table(m_source);
    m_isTableSource = table != nullptr;
    m_table = writtenTable();
    if (table)
        m_select = QStringLiteral("SELECT * FROM %1").arg(schema::quoted(table->name));
    else if (view)
        // Rows in ID order on every engine (a server keeps no order of its own).
        m_select = QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(schema::quoted(view->name));
    else
        m_select = m_source;

    m_keys.clear();
    m_result.clear();
    m_row.clear();
    m_rowQuery.reset();
    m_columns.clear();
    m_exact.clear();
    m_lookup.clear();
    m_idColumn = -1;

    // Each result column is matched by name to the written table's definition: a known column
    // takes the schema's kind and spelling and is writable unless a counter; an unknown one is
    // read-only text. Both spellings go into m_exact, the lower-case result name into m_lookup,
    // and the first column named ID in any case becomes the key column.
    auto describe = [this](const Statement& st) {
        for (int c = 0; c < st.columnCount(); ++c) {
            const QString name = st.columnName(c);
            const int def = m_table ? m_table->columnIndex(name) : -1;
            const ColumnKind kind = def >= 0 ? m_table->columns[def].kind : ColumnKind::Text;
            const QString shown = def >= 0 ? m_table->columns[def].name : name;
            m_columns.append({shown, kind, def >= 0 && kind != ColumnKind::Counter, def >= 0});
            m_exact.insert(name, c);
            m_exact.insert(shown, c);
            m_lookup.insert(name.toLower(), c);
            if (name.compare(u"ID", Qt::CaseInsensitive) == 0 && m_idColumn < 0)
                m_idColumn = c;
        }
    };

    // A table source keeps only the sorted IDs and reads one row at a time through m_rowQuery.
    if (m_isTableSource) {
        // Pictures are read only when asked for: landing on a row reads every other column.
        QStringList list;
        for (const ColumnDef& c : table->columns)
            list << (c.kind == ColumnKind::Picture ? QStringLiteral("NULL AS %1")
                                                   : QStringLiteral("%1"))
                        .arg(schema::quoted(c.name));
        m_rowQuery = std::make_unique<Statement>(
            *m_db, QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                       .arg(list.join(QStringLiteral(", ")), schema::quoted(table->name)));
        describe(*m_rowQuery);
        Statement keys(
            *m_db,
            QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(schema::quoted(m_table->name)));
        keys.bind({});
        while (keys.step())
            m_keys.append(keys.int64(0));
    } else {
        // A query source reads its whole result into m_result; rows without an ID column are keyed
        // 1, 2, 3 ... in result order.
        Statement st(*m_db, m_select);
        st.bind(m_params);
        describe(st);
        QVector<ResultColumns::Form> forms;
        for (const Column& c : m_columns)
            forms << formOf(c);
        m_result.reset(forms);
        qint64 ordinal = 0;
        while (st.step()) {
            m_result.appendRow(st);
            m_keys.append(m_idColumn >= 0 ? st.int64(m_idColumn) : ++ordinal);
        }
    }
    m_open = true;
}

// Landing anywhere ends the after-delete state, and the current row is read again before listeners
// are told.
void Recordset::land(int pos) {
    m_pos = pos;
    m_afterDelete = false;
    loadCurrentRow();
    emit currentChanged();
}

void Recordset::loadCurrentRow() {
    m_row.clear();
    // Query sources keep their rows in m_result; a position outside the keys leaves no row, and so
    // does a row deleted elsewhere, whose values then read as invalid.
    if (!m_isTableSource || m_pos < 0 || m_pos >= m_keys.size())
        return;
    m_rowQuery->bind({m_keys[m_pos]});
    if (m_rowQuery->step()) {
        m_row.resize(m_columns.size());
        for (int c = 0; c < m_columns.size(); ++c)
            m_row[c] = m_rowQuery->value(c);
        m_rowQuery->bind({});
    }
}

void Recordset::writePending() {
    if (!m_open)
        return;
    // Listeners are told before the check, so they can still add their edits with setValue and
    // have them written.
    emit aboutToWrite();
    if (m_adding || !m_pending.isEmpty())
        update();
}

bool Recordset::eof() const {
    // A new row being added is never at either end; an empty source is at both.
    return !m_adding && (m_keys.isEmpty() || m_pos >= m_keys.size());
}

bool Recordset::bof() const {
    return !m_adding && (m_keys.isEmpty() || m_pos < 0);
}

// False right after a delete: the position then names the next row, which has not been landed on.
bool Recordset::hasCurrent() const {
    return m_open && (m_adding || (!m_afterDelete && m_pos >= 0 && m_pos < m_keys.size()));
}

void Recordset::moveFirst() {
    ensureOpen();
    writePending();
    land(m_keys.isEmpty() ? -1 : 0);
}

void Recordset::moveLast() {
    ensureOpen();
    writePending();
    land(int(m_keys.size()) - 1);
}

void Recordset::moveNext() {
    ensureOpen();
    writePending();
    // After a delete the position already names the row that followed the deleted one.
    const int next = m_afterDelete ? m_pos : m_pos + 1;
    // Clamped to the key count, which is the end-of-file position.
    land(std::min(next, int(m_keys.size())));
}

void Recordset::movePrevious() {
    ensureOpen();
    writePending();
    // Never goes below -1, the position before the first row.
    land(std::max(m_pos - 1, -1));
}

std::optional<int> Recordset::positionOf(qint64 id) const {
    // A table source's keys are in ID order, so a binary search finds the ID; a query source's are
    // in result order and are searched one by one.
    if (m_isTableSource) {
        const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), id);
        if (it != m_keys.end() && *it == id)
            return int(it - m_keys.begin());
        return std::nullopt;
    }
    const int at = int(m_keys.indexOf(id));
    return at >= 0 ? std::optional<int>(at) : std::nullopt;
}

std::optional<int> Recordset::locate(qint64 id) {
    // Query sources find only rows they loaded; a table source also finds a row stored elsewhere
    // after the load.
    if (const std::optional<int> at = positionOf(id); at || !m_isTableSource)
        return at;
    if (!m_db->scalar(QStringLiteral("SELECT ID FROM %1 WHERE ID = ?")
                          .arg(schema::quoted(m_table->name)),
                      {id})
             .isValid())
        return std::nullopt;
    // The ID joins the sorted keys, and the position shifts so it still names the same row: keys
    // [3, 7, 9] at position 2 (ID 9), locating 8 gives keys [3, 7, 8, 9] and position 3.
    const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), id);
    const int at = int(it - m_keys.begin());
    m_keys.insert(at, id);
    if (m_pos >= at)
        ++m_pos;
    return at;
}

bool Recordset::holds(qint64 id) {
    return m_open && locate(id).has_value();
}

bool Recordset::moveToId(qint64 id) {
    ensureOpen();
    writePending();
    const std::optional<int> at = locate(id);
    // An ID not found lands at end of file.
    land(at.value_or(int(m_keys.size())));
    return at.has_value();
}

// The key is trimmed and read as a number where it can be, so " 007 " becomes 7 and is searched as
// "7".
bool Recordset::seek(Index index, const QVariant& key) {
    ensureOpen();
    const QString keyText = key.toString().trimmed();
    bool numeric = false;
    const qint64 number = keyText.toLongLong(&numeric);
    if (index == Index::PrimaryKey) {
        // A non-numeric primary key can name no row: the source goes to end of file.
        if (!numeric) {
            writePending();
            land(int(m_keys.size()));
            return false;
        }
        return moveToId(number);
    }
    // Any other index searches CodicePaziente, so the written table must have that column.
    if (!m_table || m_table->columnIndex(QStringLiteral("CodicePaziente")) < 0)
        fail(StoreErrorCode::UnknownColumn, QStringLiteral("CodicePaziente"));
    writePending();
    Statement st(*m_db, QStringLiteral("SELECT ID FROM %1 WHERE CodicePaziente = ? "
                                       "ORDER BY ID")
                            .arg(schema::quoted(m_table->name)));
    st.bind({numeric ? QString::number(number) : keyText});
    // Matching rows are taken in ID order, and the first one this source holds wins; rows outside
    // a query source's result are passed over.
    while (st.step()) {
        if (const std::optional<int> at = locate(st.int64(0))) {
            land(*at);
            return true;
        }
    }
    land(int(m_keys.size()));
    return false;
}

// The condition is an SQL fragment, wrapped in brackets and run with params, against the written
// table.
bool Recordset::findFirst(const QString& condition, const QVariantList& params) {
    ensureOpen();
    if (!m_table)
        fail(StoreErrorCode::Sql, QStringLiteral("no table to search"));
    writePending();
    const QString table = schema::quoted(m_table->name);
    if (m_isTableSource) {
        // The lowest matching ID is the first row of a table source, whose keys are in ID order.
        const QVariant first = m_db->scalar(
            QStringLiteral("SELECT MIN(ID) FROM %1 WHERE (%2)").arg(table, condition), params);
        const std::optional<int> at =
            first.isValid() ? positionOf(first.toLongLong()) : std::nullopt;
        land(at.value_or(int(m_keys.size())));
        return at.has_value();
    }
    // A query source lands on the first of its rows, in its own order, whose ID matches.
    QSet<qint64> matching;
    Statement st(*m_db, QStringLiteral("SELECT ID FROM %1 WHERE (%2)").arg(table, condition));
    st.bind(params);
    while (st.step())
        matching.insert(st.int64(0));
    for (int i = 0; i < m_keys.size(); ++i) {
        if (matching.contains(m_keys[i])) {
            land(i);
            return true;
        }
    }
    land(int(m_keys.size()));
    return false;
}

// The ID is reserved at once, but nothing is written before update(); the position is kept for
// cancelUpdate().
qint64 Recordset::addNew() {
    ensureOpen();
    writePending();
    if (!isWritable())
        fail(StoreErrorCode::ReadOnlySource, m_source);
    const qint64 id = m_db->reserveId(*m_table);
    m_posBeforeAdd = m_pos;
    m_adding = true;
    m_addingId = id;
    m_pending.clear();
    emit currentChanged();
    return id;
}

// Only checks that there is a row to edit; the edits themselves come through setValue.
void Recordset::edit() {
    if (!hasCurrent())
        fail(StoreErrorCode::NoCurrentRow, m_source);
}

void Recordset::update() {
    ensureOpen();
    emit aboutToWrite();
    if (!hasCurrent())
        fail(StoreErrorCode::NoCurrentRow, m_source);
    // With nothing to write, the row still becomes the last one modified.
    if (!m_adding && m_pending.isEmpty()) {
        m_lastModified = id();
        return;
    }
    if (!isWritable())
        fail(StoreErrorCode::ReadOnlySource, m_source);

    // Convert every value first: a value that does not fit leaves the database untouched.
    QStringList names;
    QVariantList values;
    QList<int> columns = m_pending.keys();
    // Sorted, so the column names, marks and values line up in one fixed order.
    std::sort(columns.begin(), columns.end());
    for (int c : columns) {
        names << schema::quoted(m_columns[c].name);
        // Conversion throws before the transaction starts, so a value that does not fit writes
        // nothing.
        values << toStorage(c, m_pending.value(c));
    }

    const qint64 rowId = m_adding ? m_addingId : id();
    QList<int> refused;
    {
        Transaction tx(*m_db);
        if (m_adding) {
            // One mark per column plus one for ID: two columns A and B give "INSERT INTO T
            // (ID,A,B) VALUES (?,?,?)".
            QStringList marks(names.size() + 1, QStringLiteral("?"));
            m_db->exec(QStringLiteral("INSERT INTO %1 (ID%2) VALUES (%3)")
                           .arg(schema::quoted(m_table->name),
                                names.isEmpty() ? QString() : u',' + names.join(u','),
                                marks.join(u',')),
                       QVariantList{rowId} + values);
            m_db->recordChange(changeOf(RowChange::Kind::Added, rowId, columns, values, {}));
        } else {
            // Refused columns are left as another user stored them; a change is recorded only when
            // at least one column was written.
            refused = storeUnlessChanged(rowId, columns, values);
            if (refused.size() < columns.size())
                m_db->recordChange(
                    changeOf(RowChange::Kind::Changed, rowId, columns, values, refused));
        }
        tx.commit();
    }
    QList<RefusedEdit> lost;
    for (int c : refused)
        lost << refusedEdit(c, m_pending.value(c));

    // The new row goes at the end of the keys and becomes the current row; a query source gets a
    // cached row holding the ID and the values written, all else empty.
    if (m_adding) {
        m_adding = false;
        m_keys.append(rowId);
        if (!m_isTableSource) {
            QVector<QVariant> row(m_columns.size());
            row[m_idColumn] = rowId;
            for (int i = 0; i < columns.size(); ++i)
                row[columns[i]] = values[i];
            m_result.appendRow(row);
        }
        m_pos = int(m_keys.size()) - 1;
    } else if (!m_isTableSource) {
        for (int i = 0; i < columns.size(); ++i)
            m_result.set(m_pos, columns[i], values[i]);
    }
    // Pending edits are cleared before refuse() throws, so the refused ones survive only in its
    // message.
    m_pending.clear();
    m_lastModified = rowId;
    if (!lost.isEmpty())
        refuse(lost);
    loadCurrentRow();
}

// Writes one column of an existing row at once, in its own transaction, leaving other pending
// edits pending.
void Recordset::writeNow(const QString& column, const QVariant& value) {
    ensureOpen();
    if (!hasCurrent() || m_adding)
        fail(StoreErrorCode::NoCurrentRow, m_source);
    if (!isWritable())
        fail(StoreErrorCode::ReadOnlySource, m_source);
    const int c = columnOrThrow(column);
    if (!m_columns[c].writable)
        fail(StoreErrorCode::UnknownColumn, column);
    const QVariant stored = toStorage(c, value);
    bool refused = false;
    {
        Transaction tx(*m_db);
        refused = !storeUnlessChanged(id(), {c}, {stored}).isEmpty();
        if (!refused)
            m_db->recordChange(changeOf(RowChange::Kind::Changed, id(), {c}, {stored}, {}));
        tx.commit();
    }
    if (refused) {
        // Only this column is refused: the other edits stay pending, those of bound widgets
        // included, and are shown again over the stored row.
        emit aboutToWrite();
        m_pending.remove(c);
        refuse({refusedEdit(c, value)});
    }
    // The value written becomes the row as read, so the next unchanged check compares with it;
    // pictures are never kept in the row.
    m_pending.remove(c);
    if (!m_isTableSource)
        m_result.set(m_pos, c, stored);
    else if (c < m_row.size() && m_columns[c].kind != ColumnKind::Picture)
        m_row[c] = stored;
}

// The value as last read from the database, without pending edits: the base of every unchanged
// check.
QVariant Recordset::asRead(int column) const {
    if (m_isTableSource)
        return column < m_row.size() ? m_row[column] : QVariant();
    return m_result.at(m_pos, column);
}

QString Recordset::unchangedCondition(const QList<int>& columns, QVariantList& params) const {
    // Another workstation (or another source of this one) may have stored the row since it was
    // read: a column is written only while it still holds what was read. Pictures are never read
    // with the row, and only the photo archive writes them.
    QString condition;
    // Each column adds " AND " and its condition, appending its parameters to params in order; no
    // columns, or only pictures, give an empty condition.
    for (int c : columns) {
        if (m_columns[c].kind == ColumnKind::Picture)
            continue;
        condition +=
            QStringLiteral(" AND ") + schema::holdsAsRead(m_columns[c].name, asRead(c), params);
    }
    return condition;
}

QList<int> Recordset::storeUnlessChanged(qint64 rowId, const QList<int>& columns,
                                         const QVariantList& values) {
    const QString table = schema::quoted(m_table->name);
    QStringList names;
    for (int c : columns)
        names << schema::quoted(m_columns[c].name);
    QVariantList read;
    const QString unchanged = unchangedCondition(columns, read);
    // First try: every column at once, only while all still hold what was read. Parameters go in
    // mark order: the new values, the ID, then those of the conditions.
    m_db->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?%3")
                   .arg(table, names.join(QStringLiteral(" = ?, ")), unchanged),
               values + QVariantList{rowId} + read);
    if (m_db->changes() > 0)
        return {};

    // Some column was stored meanwhile (by another workstation, or another source of this one):
    // each column is written only while it still holds what was read, so the other's edits and
    // these edits of other columns are both kept.
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        if (m_columns[c].kind == ColumnKind::Picture) {
            // Pictures are written whatever they hold.
            sets << names[i] + QStringLiteral(" = ?");
        } else {
            const QString holds = schema::holdsAsRead(m_columns[c].name, asRead(c), params);
            // Each column keeps its stored value unless it still holds what was read; the
            // condition's parameters come before the new value, the order of the marks in the
            // CASE.
            sets << QStringLiteral("%1 = CASE WHEN %2 THEN ? ELSE %1 END").arg(names[i], holds);
        }
        params << values[i];
    }
    m_db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, sets.join(u',')),
               params + QVariantList{rowId});
    // With no row changed the row is gone, since the CASE form updates the row whatever its
    // columns hold.
    if (m_db->changes() == 0)
        fail(StoreErrorCode::RowMissing, QString::number(rowId));

    // A column that now holds the value typed is stored (the other workstation may have typed
    // the same); the others are refused.
    QStringList checks;
    QVariantList typed;
    // One 0 or 1 per column, pictures always 1: for typed A and B where another workstation
    // meanwhile stored X in B, A is written, B keeps X, and only B is refused; had it stored the
    // value typed here, nothing would be refused.
    for (int i = 0; i < columns.size(); ++i)
        checks << (m_columns[columns[i]].kind == ColumnKind::Picture
                       ? QStringLiteral("1")
                       : u'(' + schema::holdsAsRead(m_columns[columns[i]].name, values[i], typed) +
                             u')');
    Statement stored(*m_db, QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                .arg(checks.join(QStringLiteral(", ")), table));
    stored.bind(typed + QVariantList{rowId});
    QList<int> refused;
    // With no row read back, nothing is refused.
    if (stored.step())
        for (int i = 0; i < columns.size(); ++i)
            if (stored.value(i).toLongLong() == 0)
                refused << columns[i];
    return refused;
}

RowChange Recordset::changeOf(RowChange::Kind kind, qint64 rowId, const QList<int>& columns,
                              const QVariantList& values, const QList<int>& refused) const {
    RowChange change{kind, m_table->name, rowId, std::nullopt, {}};
    // Before values come from the row as read only for an existing row; an added row has none.
    const bool reading = kind != RowChange::Kind::Added && hasCurrent();
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        if (refused.contains(c))
            continue;
        // A picture is recorded as changed, never by its bytes.
        const bool picture = m_columns[c].kind == ColumnKind::Picture;
        const QVariant before = reading ? asRead(c) : QVariant();
        change.columns.append(
            {m_columns[c].name,
             picture && before.isValid() ? QVariant(QStringLiteral("(immagine)")) : before,
             picture && values[i].isValid() ? QVariant(QStringLiteral("(immagine)")) : values[i]});
    }
    // A Pazienti row is itself the patient; another table with CodicePaziente takes it from the
    // values written or, failing that, from the row as read, and a code that is not a number names
    // no patient.
    if (m_table->name == u"Pazienti") {
        change.patient = rowId;
    } else if (const int code = m_table->columnIndex(QStringLiteral("CodicePaziente")); code >= 0) {
        QVariant patient;
        if (const auto local = m_lookup.find(QStringLiteral("codicepaziente"));
            local != m_lookup.end()) {
            const int at = columns.indexOf(*local);
            patient = at >= 0 ? values[at] : (reading ? asRead(*local) : QVariant());
        }
        bool isNumber = false;
        const qint64 id = patient.toString().toLongLong(&isNumber);
        if (isNumber)
            change.patient = id;
    }
    return change;
}

RefusedEdit Recordset::refusedEdit(int column, const QVariant& typed) const {
    // Byte arrays are pictures and are shown as "(immagine)", never by their bytes.
    return {m_columns[column].name, typed.typeId() == QMetaType::QByteArray
                                        ? QStringLiteral("(immagine)")
                                        : typed.toString()};
}

void Recordset::refuse(const QList<RefusedEdit>& edits) {
    // The source shows the row as it is stored now; the edits not stored go into the message, so
    // they can be typed again.
    if (m_isTableSource) {
        // A table source just reads its row again; a query source refreshes the cached row's known
        // columns from the table.
        loadCurrentRow();
    } else {
        QStringList names;
        QList<int> known;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].known) {
                names << schema::quoted(m_columns[c].name);
                known << c;
            }
        }
        Statement row(*m_db,
                      QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                          .arg(names.join(QStringLiteral(", ")), schema::quoted(m_table->name)));
        row.bind({id()});
        if (row.step())
            for (int i = 0; i < known.size(); ++i)
                m_result.set(m_pos, known[i], row.value(i));
    }
    emit currentChanged();
    QStringList lines;
    for (const RefusedEdit& edit : edits)
        lines << QStringLiteral("%1: %2").arg(edit.column, edit.value);
    // Always throws, with one "column: value" line per refused edit.
    throw StoreError(StoreErrorCode::ChangedElsewhere, lines.join(u'\n'), edits);
}

void Recordset::dropPendingEdit(const QString& column) {
    // Case is ignored; an unknown column name changes nothing.
    if (const auto c = m_lookup.find(column.toLower()); c != m_lookup.end())
        m_pending.remove(*c);
}

void Recordset::cancelUpdate() {
    m_pending.clear();
    // Cancelling an addition lands back where the source stood before addNew().
    if (m_adding) {
        m_adding = false;
        land(m_posBeforeAdd);
        return;
    }
    emit currentChanged();
}

void Recordset::deleteCurrent() {
    ensureOpen();
    if (!hasCurrent() || m_adding)
        fail(StoreErrorCode::NoCurrentRow, m_source);
    if (!isWritable())
        fail(StoreErrorCode::ReadOnlySource, m_source);
    const qint64 rowId = id();
    {
        // A row already deleted elsewhere fails inside the transaction, so no change is recorded
        // for it.
        Transaction tx(*m_db);
        m_db->exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(schema::quoted(m_table->name)),
                   {rowId});
        if (m_db->changes() == 0)
            fail(StoreErrorCode::RowMissing, QString::number(rowId));
        m_db->recordChange(changeOf(RowChange::Kind::Deleted, rowId, {}, {}, {}));
        tx.commit();
    }
    m_pending.clear();
    if (!m_isTableSource)
        m_result.removeRow(m_pos);
    // The position is kept: it now names the row that followed, and m_afterDelete lets moveNext
    // land on it without skipping.
    m_keys.removeAt(m_pos);
    m_row.clear();
    m_afterDelete = true;
    emit currentChanged();
}

qint64 Recordset::id() const {
    // While adding, the ID reserved by addNew().
    if (m_adding)
        return m_addingId;
    if (!hasCurrent())
        fail(StoreErrorCode::NoCurrentRow, m_source);
    return m_keys[m_pos];
}

QStringList Recordset::columnNames() const {
    QStringList names;
    for (const Column& c : m_columns)
        names << c.name;
    return names;
}

bool Recordset::hasColumn(const QString& column) const {
    return m_lookup.contains(column.toLower());
}

// The exact spelling, from the result or the schema, is tried first, then any case; when two
// columns share a name, the later one wins.
int Recordset::columnOrThrow(const QString& column) const {
    const auto exact = m_exact.constFind(column);
    if (exact != m_exact.cend())
        return *exact;
    const int c = m_lookup.value(column.toLower(), -1);
    if (c < 0)
        fail(StoreErrorCode::UnknownColumn, column);
    return c;
}

QVariant Recordset::current(int column) const {
    // A row being added holds only its ID until it is written.
    if (m_adding)
        return column == m_idColumn ? QVariant(m_addingId) : QVariant();
    if (!hasCurrent())
        fail(StoreErrorCode::NoCurrentRow, m_source);
    if (m_isTableSource) {
        // Pictures are not in the row as read, so each one is fetched when asked for.
        if (m_columns[column].kind == ColumnKind::Picture)
            return m_db->scalar(
                QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                    .arg(schema::quoted(m_columns[column].name), schema::quoted(m_table->name)),
                {m_keys[m_pos]});
        return column < m_row.size() ? m_row[column] : QVariant();
    }
    return m_result.at(m_pos, column);
}

QVariant Recordset::value(const QString& column) const {
    ensureOpen();
    const int c = columnOrThrow(column);
    const ColumnKind kind = m_columns[c].kind;
    // A pending edit reads as it would be stored and read back: an amount typed as text reads as
    // an Amount.
    if (m_pending.contains(c)) {
        try {
            return fromStorage(kind, toStorage(c, m_pending.value(c)));
        } catch (const StoreError&) {
            return m_pending.value(c); // as typed, until the write refuses it
        }
    }
    return fromStorage(kind, current(c));
}

QString Recordset::textAt(int row, int column) const {
    return displayOf(valueAt(row, column));
}

QVariant Recordset::valueAt(int row, int column) const {
    ensureOpen();
    // Out-of-range cells read as invalid rather than throwing.
    if (row < 0 || row >= m_keys.size() || column < 0 || column >= m_columns.size())
        return {};
    if (!m_isTableSource)
        return fromStorage(m_columns[column].kind, m_result.at(row, column));
    // A table source reads the row from the database for each cell asked for.
    m_rowQuery->bind({m_keys[row]});
    QVariant stored;
    if (m_rowQuery->step())
        stored = m_rowQuery->value(column);
    m_rowQuery->bind({});
    return fromStorage(m_columns[column].kind, stored);
}

std::optional<AmountSum> Recordset::sumOfAmounts(int column) const {
    ensureOpen();
    // A query source's whole numbers are summed where they lie.
    if (!m_isTableSource && formOf(m_columns[column]) == ResultColumns::Form::Integer) {
        // Summed within m_result up to Amount::kStoredLimit; no sum when that limit is passed.
        if (const std::optional<__int128> sum = m_result.sumWithin(column, Amount::kStoredLimit))
            return AmountSum::ofUnits(*sum);
        return std::nullopt;
    }
    AmountSum sum;
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant value = valueAt(row, column);
        if (!value.isValid())
            continue;
        // Empty cells are passed over, but any value that is not an Amount makes the sum unknown.
        if (value.typeId() != qMetaTypeId<Amount>())
            return std::nullopt;
        sum = sum + value.value<Amount>();
    }
    return sum;
}

QString Recordset::text(const QString& column) const {
    return displayOf(value(column));
}

bool Recordset::flag(const QString& column) const {
    // A value that is no flag reads as false.
    return flagOf(value(column)).value_or(false);
}

QDate Recordset::date(const QString& column) const {
    return value(column).toDate();
}

std::optional<Amount> Recordset::amount(const QString& column) const {
    const QVariant v = value(column);
    // A stored value that cannot be read as an amount stays raw and gives no amount.
    if (v.typeId() == QMetaType::fromType<Amount>().id())
        return v.value<Amount>();
    return std::nullopt;
}

void Recordset::setValue(const QString& column, const QVariant& value) {
    ensureOpen();
    if (!hasCurrent())
        fail(StoreErrorCode::NoCurrentRow, m_source);
    const int c = columnOrThrow(column);
    if (!isWritable())
        fail(StoreErrorCode::ReadOnlySource, m_source);
    if (!m_columns[c].writable)
        fail(StoreErrorCode::UnknownColumn, column);
    // Only recorded: conversion and the write come at update(), so an unfit value is refused
    // there.
    m_pending.insert(c, value);
}

QVariant Recordset::toStorage(int column, const QVariant& value) const {
    const Column& col = m_columns[column];
    // Throws PendingEditsNotWritable naming the column; returning QVariant lets it stand in any
    // return below.
    auto refuse = [&col]() -> QVariant { fail(StoreErrorCode::PendingEditsNotWritable, col.name); };
    // A date or an amount that holds a value cannot go back to empty: the row cannot be stored.
    auto emptied = [&]() -> QVariant {
        // A table without filledStaysFilled lets any date or amount be emptied; otherwise only one
        // that is empty now, including every column of a row being added, which current() reads as
        // empty.
        if (!m_table->filledStaysFilled)
            return QVariant();
        const QVariant stored = current(column);
        if (stored.isValid() && !stored.isNull())
            return refuse();
        return QVariant();
    };
    switch (col.kind) {
    case ColumnKind::Counter:
        // Counters are never written.
        return refuse();
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return value.isValid() ? QVariant(value.toString()) : QVariant();
    case ColumnKind::Date: {
        // A date is stored as ISO text, for example 3 March 2006 as "2006-03-03"; an invalid QDate
        // counts as emptying.
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(value.toDate().toString(Qt::ISODate))
                                            : emptied();
        if (isEmptyText(value))
            return emptied();
        const std::optional<QDate> d = fmt::parseDate(value.toString());
        return d ? QVariant(d->toString(Qt::ISODate)) : refuse();
    }
    case ColumnKind::Amount: {
        if (value.typeId() == QMetaType::fromType<Amount>().id())
            return QVariant::fromValue<qint64>(value.value<Amount>().units);
        if (isEmptyText(value))
            return emptied();
        const std::optional<Amount> a = fmt::parseAmount(value.toString());
        return a ? QVariant::fromValue<qint64>(a->units) : refuse();
    }
    case ColumnKind::Flag: {
        const std::optional<bool> f = flagOf(value);
        // Flags are stored as 1 or 0.
        return f ? QVariant(*f ? 1 : 0) : refuse();
    }
    case ColumnKind::Number: {
        if (isEmptyText(value))
            return QVariant();
        bool ok = false;
        // Trimmed before reading, so " 42 " stores 42 while "4a" is refused.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : refuse();
    }
    case ColumnKind::Picture:
        return value.isValid() ? QVariant(value.toByteArray()) : QVariant();
    }
    return refuse();
}
