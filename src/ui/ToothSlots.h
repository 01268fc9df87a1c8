// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/ToothStatus.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QTextEdit;

// The 52 tooth slots of the works chart. A slot is named by its FDI number written with two
// characters ("11" ... "48" permanent, "51" ... "85" deciduous); its column of Pazienti has the
// same name, and its box on the chart is placed by its box index. Entries begin "Fatto:",
// "In Corso:" or "Da Fare:" and the newest is always the first line. Other screens put entries
// in through the patient record (ToothEntries), stored at once.
class ToothSlots {
public:
    using Status = teeth::Status;

    // The FDI numbers in box-index order.
    static const QStringList& fdiByBox();
    // The choices of a tooth reference: "Altro", the FDI numbers from 11 to 85, "Altro" again.
    static QStringList referenceList();
    // The box index of a tooth, or -1 when the number names no tooth.
    static int boxOf(const QString& fdi);
    // The slot's column, or an empty string when the number names no tooth.
    static QString columnOf(const QString& fdi);
    static bool isDeciduous(const QString& fdi);
    // The status of a slot's newest entry and its colour, by the rule every drawing of the
    // teeth shares (ui/ToothStatus).
    static Status statusOf(const QString& plainText) { return teeth::statusOf(plainText); }
    static QColor colourOf(Status status) { return teeth::colourOf(status); }

    // The chart's boxes in box-index order, its notes box and its "Fine Ciclo" flag.
    ToothSlots(QList<QTextEdit*> boxes, QTextEdit* notes, QCheckBox* endOfCycle);

    QTextEdit* box(const QString& fdi) const;
    QTextEdit* notes() const { return m_notes; }
    QCheckBox* endOfCycle() const { return m_endOfCycle; }

    // Paints each box's background by its newest entry; nothing else changes colour.
    void colour();

private:
    QList<QTextEdit*> m_boxes;
    QTextEdit* m_notes;
    QCheckBox* m_endOfCycle;
};
