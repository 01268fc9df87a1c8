// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The cards and ledger rows of a database as the crash test follows them: for each ID the display
// text of a few columns. The writer records each transaction as a list of changes (JSON), and the
// checker applies the recorded changes to what it expects.
struct StoreState {
    // Column order of the values kept for a card and for a ledger row.
    static const QStringList kCardColumns;
    static const QStringList kRowColumns; // the patient's code first

    QMap<qint64, QStringList> cards;
    QMap<qint64, QStringList> rows;

    // Every card and ledger row of the database, read through the record store.
    static StoreState read(const QString& databasePath);

    // The changes of one transaction: {"card": id, "v": [...]} stores a card, {"row": id, "v":
    // [...]} a ledger row, {"dropCard": id} removes a card with its ledger rows, {"dropRow": id} a
    // row, {"eraseAll": true} everything.
    void apply(const QJsonArray& changes);

    QList<qint64> rowsOf(qint64 card) const;
    bool operator==(const StoreState&) const = default;
    // What differs, a line each (at most `limit` lines), for a failure report.
    QStringList differences(const StoreState& actual, int limit = 10) const;
};
