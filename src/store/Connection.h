// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/Schema.h"
#include "store/StoreError.h"

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// One prepared statement of an engine. Values are bound as parameters, never pasted into the SQL.
class Cursor {
public:
    virtual ~Cursor() = default;
    // Binds the values to the ? marks in order, after resetting the statement.
    virtual void bind(const QVariantList& values) = 0;
    // Steps once; true while a row is available.
    virtual bool step() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 int64(int column) const = 0;
    // The value as UTF-8 text, valid until the next step.
    virtual QByteArrayView utf8(int column) const = 0;
    // The same, or a view without data for NULL: one call where the engine can tell both at once.
    virtual QByteArrayView utf8OrNull(int column) const {
        return isNull(column) ? QByteArrayView() : utf8(column);
    }
    // NULL gives an invalid QVariant, whole numbers qint64, other numbers double, text QString,
    // bytes QByteArray.
    virtual QVariant value(int column) const = 0;
    // The value when it is a whole number (or a flag), without a QVariant where the engine can;
    // nothing for NULL and every other value.
    virtual std::optional<qint64> wholeNumber(int column) const {
        const QVariant v = value(column);
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            return v.toLongLong();
        default:
            return std::nullopt;
        }
    }
};

// What differs between the database engines behind a Database: the SQL the store writes is the
// same on all of them, the bookkeeping around it is not.
class Connection {
public:
    virtual ~Connection() = default;

    virtual std::unique_ptr<Cursor> prepare(const QString& sql) = 0;
    // The first column of the first row (invalid without a row), and a statement run to its end:
    // for the engines' own bookkeeping.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        auto cursor = prepare(sql);
        cursor->bind(params);
        return cursor->step() ? cursor->value(0) : QVariant();
    }
    void run(const QString& sql, const QVariantList& params = {}) {
        auto cursor = prepare(sql);
        cursor->bind(params);
        while (cursor->step()) {
        }
    }
    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual int changes() const = 0;

    // Whether the database holds nothing at all yet (a new file, an empty server database).
    virtual bool isEmpty() = 0;
    // The mark and the schema version; 0, 0 when the database carries none.
    virtual std::pair<qint64, int> versionMark() = 0;
    virtual void setVersionMark(qint64 applicationId, int version) = 0;
    // The lower-cased names of a table's columns.
    virtual QSet<QString> columnsOf(const QString& table) = 0;
    virtual schema::Dialect dialect() const = 0;
    // What the engine needs besides the tables for the store's SQL to work on it (the screens'
    // Like and case-insensitive comparison, the version mark), made with the
    // schema of a new database.
    virtual void createEngineObjects() {}
    // The next ID of the table: never given before and above every ID the table holds. Throws
    // CounterExhausted past the table's limit.
    virtual qint64 nextId(const TableDef& table) = 0;
    // The highest ID the table's counter has given (0: none yet), and setting it, for a copy.
    virtual qint64 counter(const TableDef& table) = 0;
    virtual void setCounter(const TableDef& table, qint64 value) = 0;
    // Reads the whole schema, so a damaged database is found at open.
    virtual void checkReadable() = 0;
};
