// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <bit>
#include <deque>
#include <map>
#include <memory>
#include <optional>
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
    // The sum of an Integer column's whole numbers, NULLs left out, without making a QVariant of
    // each; nothing when some value is not a whole number strictly between -limit and limit, or
    // the column is not of the Integer form.
    std::optional<__int128> sumWithin(int column, qint64 limit) const;
    void set(int row, int column, const QVariant& value);

private:
    // A sequence grown at the end in chunks that never move, each twice the size of the one
    // before: a handful of allocations for a large selection, little memory for a small one.
    template <typename T> class Chunks {
    public:
        Chunks() = default;
        Chunks(Chunks&&) noexcept = default;
        Chunks& operator=(Chunks&&) noexcept = default;
        Chunks(const Chunks&) = delete;
        Chunks& operator=(const Chunks&) = delete;

        size_t size() const { return m_size; }
        void push_back(const T& value) {
            if (m_size == m_capacity) {
                const size_t size = kFirst << m_chunks.size();
                m_chunks.push_back(std::make_unique_for_overwrite<T[]>(size));
                m_capacity += size;
            }
            (*this)[m_size++] = value;
        }
        // Rows after `at` move up one; rare (a row deleted from a grid).
        void erase(size_t at) {
            for (size_t i = at; i + 1 < m_size; ++i)
                (*this)[i] = (*this)[i + 1];
            --m_size;
        }
        T& operator[](size_t i) {
            const size_t chunk = size_t(std::bit_width(i / kFirst + 1)) - 1;
            return m_chunks[chunk][i - kFirst * ((size_t(1) << chunk) - 1)];
        }
        const T& operator[](size_t i) const { return const_cast<Chunks&>(*this)[i]; }

    private:
        static constexpr size_t kFirst = 64;
        std::vector<std::unique_ptr<T[]>> m_chunks;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };
    struct Span {
        const char* data;
        qint32 length; // -1: NULL
    };
    struct Column {
        Form form = Form::Any;
        Chunks<qint64> integers;
        Chunks<bool> nulls; // Integer form only
        // Integer form: values that are not whole numbers (a column holding text or a real number
        // it was never meant to), by row, kept as read so they are shown as stored.
        std::map<qsizetype, QVariant> others;
        Chunks<Span> spans; // Text form
        std::deque<QVariant> any;
    };
    Span store(const char* utf8, qsizetype length);
    void appendValue(Column& column, const QVariant& value);

    std::vector<Column> m_columns;
    // Text bytes of every column; blocks never move, so spans stay valid.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    qsizetype m_blockUsed = 0;
    qsizetype m_blockSize = 0;
};
