// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/PatientInHand.h"
#include "practice/PatientOperations.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class Recordset;

// The patient in hand: the one cursor on the cards (`Pazienti`) that every per-patient screen is
// a view of. The card's navigation, the search, the list and the lookups move it; the views bind
// their boxes to its row, so edits typed in several screens for the same patient are one pending
// row, written once under the store's "still holds what was read" rule and never refused against
// each other. It has no widgets.
class PatientRecord : public QObject,
                      public CardColumns,
                      public ClinicalNotes,
                      public ToothEntries,
                      public EstimateLog {
    Q_OBJECT
public:
    // `practice` gives the database in use whenever the record needs it.
    explicit PatientRecord(std::function<QString()> practice, QObject* parent = nullptr);
    ~PatientRecord() override;

    // Opens the cursor on the practice in use, on its first card, unless it is open there already
    // (then it stays where it is); open on another practice, it writes its pending edits there
    // and lets go of it first. Throws StoreError.
    void open();
    // Writes the pending edits and lets go of the practice.
    void close();
    // The cursor every view binds to.
    Recordset& rows() const { return *m_rows; }
    // The stored card the cursor stands on; 0 for none (no row, or a new card not saved yet).
    qint64 idInHand() const;
    bool inHand(qint64 id) const { return id > 0 && idInHand() == id; }
    // Moves onto the card with this ID, the pending edits written first; false when there is none.
    bool moveTo(qint64 id);
    // The stored card in hand as it reads now; none while the cursor stands on no stored card.
    PatientInHand patientInHand() const;
    // Reads the cards anew and stands on the first one, the pending edits written first; a
    // failure leaves the cursor where it stood, with its edits (the commands that leave the card
    // report them).
    void reopen();
    // Reads the card in hand again as stored now, once something else wrote into its row; the
    // pending edits are written first.
    void reread();

    void writeColumn(qint64 id, const QString& column, const QString& value) override;
    bool addNote(qint64 id, const QString& line) override;
    QString notesOf(qint64 id) override;
    bool attentionNeeded(qint64 id) override;
    bool putToothEntry(qint64 id, const QString& fdi, const QString& entry) override;
    bool addChartNote(qint64 id, const QString& line) override;
    bool tickEndOfCycle(qint64 id) override;
    bool logToEstimate(qint64 id, const QString& entry) override;

signals:
    // Columns of the card in hand were stored by an operation; the views show them again (their
    // other boxes keep what is typed).
    void columnsChanged(const QStringList& columns);

private:
    // A column's value as the views would write it now: what is typed in it, else what is stored;
    // nothing when no card has that ID.
    std::optional<QString> current(qint64 id, const QString& column);
    // Stores one column now: through the cursor when the card is in hand, its other edits left
    // pending; otherwise straight into the row.
    void store(qint64 id, const QString& column, const QString& value);
    // A formatted column with a line put in front of it or added at its end.
    bool addLine(qint64 id, const QString& column, const QString& line, bool inFront);

    std::function<QString()> m_practice;
    Recordset* m_rows;
};
