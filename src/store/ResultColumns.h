#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class Statement;

// The rows of a query source, kept column by column: whole numbers as numbers and text as UTF-8
// in large blocks, turned into QString only when read. Nothing is moved as the rows grow, so a
// large selection (a year of the ledger) costs little memory and a handful of allocations.
class ResultColumns {
public:
    enum class Form { Integer, Text, Any };

    void reset(const QVector<Form>& forms);
    void clear();
    // The current row of the statement.
    void appendRow(const Statement& statement);
    // A row of storage values, one per column.
    void appendRow(const QVector<QVariant>& values);
    void removeRow(int row);

    // A NULL reads as an invalid QVariant.
    QVariant at(int row, int column) const;
    void set(int row, int column, const QVariant& value);

private:
    struct Span {
        const char* data;
        qint32 length; // -1: NULL
    };
    struct Column {
        Form form = Form::Any;
        std::deque<qint64> integers;
        std::deque<bool> nulls; // Integer form only
        // Integer form: values that are not whole numbers (a column holding text or a real number
        // it was never meant to), by row, kept as read so they are shown as stored.
        std::map<qsizetype, QVariant> others;
        std::deque<Span> spans; // Text form
        std::deque<QVariant> any;
    };
    Span store(const char* utf8, qsizetype length);
    void appendValue(Column& column, const QVariant& value);

    QVector<Column> m_columns;
    // Text bytes of every column; blocks never move, so spans stay valid.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    qsizetype m_blockUsed = 0;
    qsizetype m_blockSize = 0;
};
