// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

// What screens do to a patient's card besides showing it, each a small typed operation. A screen
// is handed the ones it uses; the patient record implements them, through its cursor when the
// patient is in hand (every view shows the value at once) and straight into the store otherwise,
// so no screen's cursor ever moves for them. Each throws StoreError.

// The card's columns that other screens write: `BOLLO`, `daf`, `Data richiamo`, `motiv`.
class CardColumns {
public:
    virtual void writeColumn(qint64 id, const QString& column, const QString& value) = 0;

protected:
    ~CardColumns() = default;
};

// The clinical record's notes (`remember`) and its attention flag (`semaforoSI`).
class ClinicalNotes {
public:
    // Adds a line at the end of the notes; false when no card has that ID.
    virtual bool addNote(qint64 id, const QString& line) = 0;
    // The notes as plain text ("" when no card has that ID).
    virtual QString notesOf(qint64 id) = 0;
    virtual bool attentionNeeded(qint64 id) = 0;

protected:
    ~ClinicalNotes() = default;
};

// The works chart's entries: a tooth's slot, the notes for the laboratory, "Fine Ciclo".
class ToothEntries {
public:
    // Puts the entry in front of the tooth's slot (the newest first); false when no card has
    // that ID or the tooth has no slot.
    virtual bool putToothEntry(qint64 id, const QString& fdi, const QString& entry) = 0;
    virtual bool addChartNote(qint64 id, const QString& line) = 0;
    virtual bool tickEndOfCycle(qint64 id) = 0;

protected:
    ~ToothEntries() = default;
};

// The estimate's log (`abitviz`): what was printed for the patient and when.
class EstimateLog {
public:
    // Adds the entry at the end of the log; false when no card has that ID.
    virtual bool logToEstimate(qint64 id, const QString& entry) = 0;

protected:
    ~EstimateLog() = default;
};
