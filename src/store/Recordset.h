// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"
#include "store/Database.h"
#include "store/ResultColumns.h"
#include "store/Schema.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

// A record source of a screen: a database path, a source (a table, a saved query, or a SELECT
// with bound parameters) and a cursor with a current row and pending edits.
//
// A table source keeps only the ordered keys and reads a row when the cursor lands on it (its
// pictures only when asked for); a query
// source reads its rows once when it opens. Pending edits are written before every move, add-new,
// refresh or close; a value that does not fit its column stops the move (PendingEditsNotWritable)
// and the cursor stays.
class Recordset : public QObject {
    Q_OBJECT
public:
    enum class Index { PrimaryKey, CodicePaziente };

    explicit Recordset(QObject* parent = nullptr);
    ~Recordset() override;

    void setDatabaseName(const QString& path);
    QString databaseName() const { return m_path; }
    // A table or saved-query name, or SELECT text whose values are the bound `params`.
    void setRecordSource(const QString& source, const QVariantList& params = {});
    QString recordSource() const { return m_source; }
    // The table the source's rows are written to (a table, a saved query's table, or the table a
    // SELECT names first); null when there is none. Known before the source opens.
    const TableDef* writtenTable() const;

    // (Re)opens on the first row, writing pending edits first.
    void refresh();
    // Writes pending edits and lets go of the rows.
    void close();
    bool isOpen() const { return m_open; }
    std::shared_ptr<Database> database() const { return m_db; }

    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    bool eof() const;
    bool bof() const;
    bool hasCurrent() const;
    int recordCount() const { return int(m_keys.size()); }
    int position() const { return m_pos; }

    // Positions on the row whose key equals `key` (a number, or text with leading blanks); with
    // no match there is no current row.
    bool seek(Index index, const QVariant& key);
    // The first row, in source order, meeting an SQL condition over the source's table; `params`
    // are bound to its ? marks. With no match there is no current row.
    bool findFirst(const QString& condition, const QVariantList& params = {});
    // The row with this ID (a bookmark), if the source holds it. A table source also finds a
    // row stored since it opened (through another source or on another workstation).
    bool moveToId(qint64 id);
    // Whether the source holds a row with this ID, as moveToId finds it; the cursor does not move.
    bool holds(qint64 id);

    // Starts a blank row whose ID is reserved at once; returns that ID.
    qint64 addNew();
    bool isAdding() const { return m_adding; }
    void edit();
    // Writes pending edits now; the written row stays current.
    void update();
    // Stores one column of the current row at once; the other pending edits stay pending.
    void writeNow(const QString& column, const QVariant& value);
    void cancelUpdate();
    void deleteCurrent();
    qint64 lastModified() const { return m_lastModified; }

    qint64 id() const;
    QStringList columnNames() const;
    int columnCount() const { return int(m_columns.size()); }
    // Display text of any row by position, without moving the cursor (grids read rows this way).
    QString textAt(int row, int column) const;
    // The value of any row by position, as `value` gives it, without moving the cursor.
    QVariant valueAt(int row, int column) const;
    // The sum of an amount column over every row as read (pending edits aside); nothing when some
    // row holds a value that cannot be read as an amount (fmt::storedAmount).
    std::optional<AmountSum> sumOfAmounts(int column) const;
    bool hasColumn(const QString& column) const;
    // The value in its natural type: QString, QDate, Amount, bool, qint64 or QByteArray; a null
    // reads as an invalid QVariant, and a stored amount that cannot be read as one
    // (fmt::storedAmount) as it was stored.
    QVariant value(const QString& column) const;
    // Display text: dates dd/mm/yyyy, amounts plain decimal, flags "Sì"/"No"; a null reads "".
    QString text(const QString& column) const;
    bool flag(const QString& column) const;
    QDate date(const QString& column) const;
    std::optional<Amount> amount(const QString& column) const;
    // A pending edit; text is converted to the column's kind when the row is written.
    void setValue(const QString& column, const QVariant& value);
    bool hasPendingEdits() const { return !m_pending.isEmpty(); }
    // Bound widgets hand their changes over into the pending edits now; nothing is written.
    void collectEdits() { emit aboutToWrite(); }
    // Drops the pending edit of a column, if any.
    void dropPendingEdit(const QString& column);
    // Whether rows can be added, edited and deleted: the source names a table of the schema and
    // selects its ID, so every write reaches exactly the row shown.
    bool isWritable() const { return m_table && m_idColumn >= 0; }

signals:
    // Emitted before pending edits are written, so bound widgets can hand over their changes.
    void aboutToWrite();
    // The current row (or the whole source) changed; bound widgets show it again.
    void currentChanged();

private:
    struct Column {
        QString name;
        ColumnKind kind;
        bool writable;
        bool known; // a column of the written table, of a known kind
    };
    static ResultColumns::Form formOf(const Column& column);

    void ensureOpen() const;
    void load();
    void writePending();
    void land(int pos);
    void loadCurrentRow();
    int columnOrThrow(const QString& column) const;
    QVariant current(int column) const;
    QVariant toStorage(int column, const QVariant& value) const;
    std::optional<int> positionOf(qint64 id) const;
    // positionOf, and for a table source a row stored since it opened, taken into its keys.
    std::optional<int> locate(qint64 id);
    // The current row's value of a column as it was read from the database.
    QVariant asRead(int column) const;
    // SQL (" AND ...") that holds while the columns still hold what was read; `params` get its
    // values.
    QString unchangedCondition(const QList<int>& columns, QVariantList& params) const;
    // Within a transaction: writes the values into the row's columns, each only while it still
    // holds what was read. Gives the columns refused because they were changed meanwhile; throws
    // RowMissing when the row is gone.
    QList<int> storeUnlessChanged(qint64 rowId, const QList<int>& columns,
                                  const QVariantList& values);
    // An edit of the column not stored, as typed.
    // The change of a row as the access log records it: the columns written (those refused
    // left out), with what the source read before.
    RowChange changeOf(RowChange::Kind kind, qint64 rowId, const QList<int>& columns,
                       const QVariantList& values, const QList<int>& refused) const;
    RefusedEdit refusedEdit(int column, const QVariant& typed) const;
    // Shows the row as stored and fails with ChangedElsewhere naming the edits not stored.
    [[noreturn]] void refuse(const QList<RefusedEdit>& edits);

    QString m_path;
    QString m_source;
    QVariantList m_params;
    std::shared_ptr<Database> m_db;
    const TableDef* m_table = nullptr; // where rows are written
    bool m_isTableSource = false;
    QString m_select; // the SELECT that gives the rows, ID first or among the columns
    bool m_open = false;

    QVector<Column> m_columns;
    QHash<QString, int> m_exact;  // name as the source spells it -> column
    QHash<QString, int> m_lookup; // lower-cased name -> column
    int m_idColumn = -1;

    QVector<qint64> m_keys;
    ResultColumns m_result;  // query sources: every row, in storage form
    QVector<QVariant> m_row; // table sources: the current row, in storage form
    int m_pos = -1;
    bool m_afterDelete = false;
    bool m_adding = false;
    qint64 m_addingId = 0;
    int m_posBeforeAdd = -1;
    QHash<int, QVariant> m_pending;
    qint64 m_lastModified = 0;
    std::unique_ptr<Statement> m_rowQuery;
};
