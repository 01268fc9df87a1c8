// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/AmountSums.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QRegularExpression>
#include <optional>

namespace sums {

namespace {

// The plain engine sums, when they can be trusted: every value of the columns lies within what
// the store writes (one check per row), no sum passes 64 bits (a file fails the statement), and
// the sums are whole numbers (a real number among the values makes a file's sum real). A sum is
// read from its text, so a server's sum past 64 bits is read exactly too. Nothing otherwise.
std::optional<AmountSums> plainSums(Database& db, const QString& table, const RowSelection& rows,
                                    const QStringList& columns) {
    QStringList parts{QStringLiteral("COUNT(*)")};
    QStringList outOfRange;
    const QString most = QString::number(Amount::kStoredLimit - 1);
    for (const QString& name : columns) {
        const QString column = schema::quoted(name);
        parts << QStringLiteral("COALESCE(SUM(%1), 0)").arg(column);
        // NULL is never out of range; text and bytes sort past every number on a file.
        outOfRange << QStringLiteral("%1 NOT BETWEEN -%2 AND %2").arg(column, most);
    }
    if (!outOfRange.isEmpty())
        parts << QStringLiteral("COUNT(CASE WHEN %1 THEN 1 END)")
                     .arg(outOfRange.join(QStringLiteral(" OR ")));
    Statement st(db,
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(parts.join(QStringLiteral(", ")), schema::quoted(table), rows.condition));
    st.bind(rows.params);
    AmountSums result;
    try {
        if (!st.step())
            return result;
    } catch (const StoreError& error) {
        if (error.code() == StoreErrorCode::Sql)
            return std::nullopt; // a file's sum past 64 bits
        throw;
    }
    if (!columns.isEmpty() && st.int64(1 + int(columns.size())) != 0)
        return std::nullopt;
    result.rows = int(st.int64(0));
    for (int i = 0; i < columns.size(); ++i) {
        const QString sum = st.text(1 + i);
        static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,30}$"));
        if (!wholeNumber.match(sum).hasMatch())
            return std::nullopt;
        __int128 units = 0;
        for (const QChar digit : sum)
            if (digit != u'-')
                units = units * 10 + (digit.unicode() - u'0');
        result.sums << AmountSum::ofUnits(sum.startsWith(u'-') ? -units : units);
    }
    return result;
}

// The exact sums of the values that can be read as amounts, whatever else the columns hold. Each
// value is summed as its whole billions of units and the rest: two engine sums that no number of
// rows can overflow, put together here.
constexpr qint64 kSplit = 1000000000;

AmountSums splitSums(Database& db, const QString& table, const RowSelection& rows,
                     const QStringList& columns) {
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString& name : columns) {
        const QString column = schema::quoted(name);
        const QString readable = schema::readableAmount(column);
        parts << QStringLiteral("COALESCE(SUM(CASE WHEN %1 THEN %2 / %3 END), 0)")
                     .arg(readable, column, QString::number(kSplit))
              << QStringLiteral("COALESCE(SUM(CASE WHEN %1 THEN %2 % %3 END), 0)")
                     .arg(readable, column, QString::number(kSplit))
              << QStringLiteral("COUNT(%1) - COUNT(CASE WHEN %2 THEN 1 END)").arg(column, readable);
    }
    Statement st(db,
                 QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                     .arg(parts.join(QStringLiteral(", ")), schema::quoted(table), rows.condition));
    st.bind(rows.params);
    AmountSums result;
    if (!st.step())
        return result;
    result.rows = int(st.int64(0));
    for (int i = 0; i < columns.size(); ++i) {
        const int at = 1 + 3 * i;
        result.sums << AmountSum::ofUnits(__int128(st.int64(at)) * kSplit + st.int64(at + 1));
        if (st.int64(at + 2) > 0)
            result.unreadableColumns << columns[i];
    }
    return result;
}

} // namespace

AmountSums sumAmounts(Database& db, const QString& table, const RowSelection& rows,
                      const QStringList& columns) {
    // The plain sums cost no more than a bare SUM; the exact ones only where the plain ones fail.
    if (std::optional<AmountSums> plain = plainSums(db, table, rows, columns))
        return *plain;
    return splitSums(db, table, rows, columns);
}

QString unreadableCondition(const QStringList& columns) {
    QStringList any;
    for (const QString& column : columns)
        any << QStringLiteral("(%1 IS NOT NULL AND NOT %2)")
                   .arg(schema::quoted(column), schema::readableAmount(schema::quoted(column)));
    return u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

} // namespace sums
