// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/ResultColumns.h"

#include "store/Database.h"

#include <cstring>

namespace {
// Size of each text block; a text longer than this gets a block of exactly its own length.
constexpr qsizetype kBlockSize = 256 * 1024;
}

// Drops every row and block, then creates one empty column per form, in the order given, so column
// c of later rows follows forms[c].
void ResultColumns::reset(const QVector<Form>& forms) {
    clear();
    for (Form form : forms) {
        Column column;
        column.form = form;
        m_columns.push_back(std::move(column));
    }
}

void ResultColumns::clear() {
    m_columns.clear();
    m_blocks.clear();
    m_blockUsed = 0;
    m_blockSize = 0;
}

// Copies the bytes into the last block, opening a new block when they do not fit. Earlier blocks
// never move, so every returned Span stays valid until clear. For example, with 262100 of 262144
// bytes used, storing 100 bytes opens a fresh block and leaves the last 44 bytes unused.
ResultColumns::Span ResultColumns::store(const char* utf8, qsizetype length) {
    if (m_blocks.empty() || m_blockUsed + length > m_blockSize) {
        m_blockSize = std::max(kBlockSize, length);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size_t(m_blockSize)));
        m_blockUsed = 0;
    }
    char* at = m_blocks.back().get() + m_blockUsed;
    if (length > 0)
        std::memcpy(at, utf8, size_t(length));
    m_blockUsed += length;
    return Span{at, qint32(length)};
}

namespace {

// Bool counts as a whole number, so true is stored as 1 and false as 0 in an Integer column.
bool isWholeNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// Pushes exactly one entry per column, so every vector of a column keeps the same length as the
// row count.
void ResultColumns::appendRow(const Statement& st) {
    for (int c = 0; c < int(m_columns.size()); ++c) {
        Column& column = m_columns[size_t(c)];
        switch (column.form) {
        case Form::Integer:
            // Whole numbers and NULL straight in; a value kept as read through appendValue.
            if (const std::optional<qint64> whole = st.wholeNumber(c)) {
                column.integers.push_back(*whole);
                column.nulls.push_back(false);
            } else if (st.isNull(c)) {
                column.integers.push_back(0);
                column.nulls.push_back(true);
            } else {
                appendValue(column, st.value(c));
            }
            break;
        case Form::Text: {
            // A null text becomes a Span of length -1, which keeps it apart from empty text of
            // length 0.
            const QByteArrayView bytes = st.utf8OrNull(c);
            column.spans.push_back(bytes.data() ? store(bytes.data(), bytes.size())
                                                : Span{nullptr, -1});
            break;
        }
        case Form::Any:
            column.any.push_back(st.value(c));
            break;
        }
    }
}

// An Integer column keeps a 0 placeholder and a nulls flag for every row. A non-null value that is
// not a whole number is kept unchanged in others under its row index, and at() gives that value
// back.
void ResultColumns::appendValue(Column& column, const QVariant& value) {
    const bool null = !value.isValid() || value.isNull();
    switch (column.form) {
    case Form::Integer:
        if (!null && !isWholeNumber(value))
            column.others.emplace(qsizetype(column.integers.size()), value);
        column.integers.push_back(null || !isWholeNumber(value) ? 0 : value.toLongLong());
        column.nulls.push_back(null);
        break;
    case Form::Text:
        if (null) {
            column.spans.push_back({nullptr, -1});
        } else {
            const QByteArray bytes = value.toString().toUtf8();
            column.spans.push_back(store(bytes.constData(), bytes.size()));
        }
        break;
    case Form::Any:
        column.any.push_back(value);
        break;
    }
}

// values must hold at least as many entries as there are columns.
void ResultColumns::appendRow(const QVector<QVariant>& values) {
    for (int c = 0; c < int(m_columns.size()); ++c)
        appendValue(m_columns[size_t(c)], values[c]);
}

// Entries in others above the removed row move down one index to keep matching their rows; for
// example, a kept value at row 5 moves to 4 when row 2 is removed. Bytes of a removed text stay in
// their block.
void ResultColumns::removeRow(int row) {
    for (Column& column : m_columns) {
        switch (column.form) {
        case Form::Integer: {
            column.integers.erase(size_t(row));
            column.nulls.erase(size_t(row));
            std::map<qsizetype, QVariant> others;
            for (auto& [at, value] : column.others)
                if (at != row)
                    others.emplace(at > row ? at - 1 : at, std::move(value));
            column.others = std::move(others);
            break;
        }
        case Form::Text:
            column.spans.erase(size_t(row));
            break;
        case Form::Any:
            column.any.erase(column.any.begin() + row);
            break;
        }
    }
}

// The Integer lookup checks null first, then a kept value, then the stored number, so a kept
// non-whole value is returned as read.
QVariant ResultColumns::at(int row, int column) const {
    const Column& c = m_columns[size_t(column)];
    switch (c.form) {
    case Form::Integer: {
        if (c.nulls[row])
            return {};
        if (!c.others.empty())
            if (const auto other = c.others.find(row); other != c.others.end())
                return other->second;
        return QVariant::fromValue<qint64>(c.integers[row]);
    }
    case Form::Text: {
        const Span span = c.spans[row];
        if (span.length < 0)
            return {};
        return QString::fromUtf8(span.data, span.length);
    }
    // Any columns fall through to the shared return below.
    case Form::Any:
        break;
    }
    return c.any[row];
}

// Gives nothing when the column is not Integer, when any row holds a kept non-whole value, or when
// any value lies outside the open range (-limit, limit). For example, with limit 1000, the value
// 1000 fails. Nulls are skipped. The 128-bit sum does not overflow over many 64-bit values.
std::optional<__int128> ResultColumns::sumWithin(int column, qint64 limit) const {
    const Column& c = m_columns[size_t(column)];
    if (c.form != Form::Integer || !c.others.empty())
        return std::nullopt;
    __int128 sum = 0;
    for (size_t row = 0; row < c.integers.size(); ++row) {
        if (c.nulls[row])
            continue;
        const qint64 value = c.integers[row];
        if (value <= -limit || value >= limit)
            return std::nullopt;
        sum += value;
    }
    return sum;
}

void ResultColumns::set(int row, int column, const QVariant& value) {
    Column& c = m_columns[size_t(column)];
    const bool null = !value.isValid() || value.isNull();
    switch (c.form) {
    case Form::Integer:
        // Any earlier kept value is dropped first; otherwise at() would still return it in place
        // of a new whole number.
        c.others.erase(row);
        if (!null && !isWholeNumber(value))
            c.others.emplace(row, value);
        c.integers[row] = null || !isWholeNumber(value) ? 0 : value.toLongLong();
        c.nulls[row] = null;
        break;
    case Form::Text:
        if (null) {
            c.spans[row] = {nullptr, -1};
        } else {
            // The old bytes stay unused in their block; edits are few next to the rows read.
            const QByteArray bytes = value.toString().toUtf8();
            c.spans[row] = store(bytes.constData(), bytes.size());
        }
        break;
    case Form::Any:
        c.any[row] = value;
        break;
    }
}
