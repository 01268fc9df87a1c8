// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ToothSlots.h"

#include <QCheckBox>
#include <QTextEdit>

// 52 numbers, one for each box, in box-index order.
const QStringList& ToothSlots::fdiByBox() {
    static const QStringList numbers = {
        "11", "15", "14", "13", "12", "18", "17", "16", "55", "54", "51", "52", "53",
        "45", "41", "42", "43", "44", "48", "47", "46", "81", "82", "85", "84", "83",
        "21", "25", "24", "23", "22", "65", "64", "61", "62", "63", "26", "27", "28",
        "35", "31", "32", "33", "34", "71", "72", "75", "74", "73", "38", "37", "36"};
    return numbers;
}

QStringList ToothSlots::referenceList() {
    // "Altro" at both ends with 52 numbers between: 8 for each permanent quadrant and 5 for each
    // deciduous one, 54 entries in all.
    QStringList list{QStringLiteral("Altro")};
    const struct {
        int first;
        int last;
    } quadrants[] = {{11, 18}, {21, 28}, {31, 38}, {41, 48},
                     {51, 55}, {61, 65}, {71, 75}, {81, 85}};
    for (const auto& q : quadrants)
        for (int n = q.first; n <= q.last; ++n)
            list << QString::number(n);
    list << QStringLiteral("Altro");
    return list;
}

int ToothSlots::boxOf(const QString& fdi) {
    // indexOf gives -1 for any string not in the list, such as "19" or "".
    return int(fdiByBox().indexOf(fdi));
}

QString ToothSlots::columnOf(const QString& fdi) {
    // Only a number that names a slot is its own column name; any other gives an empty string.
    return boxOf(fdi) >= 0 ? fdi : QString();
}

bool ToothSlots::isDeciduous(const QString& fdi) {
    // Only valid numbers are tested, so fdi[0] always exists: "55" is deciduous, "48" is not.
    return boxOf(fdi) >= 0 && fdi[0] >= u'5';
}

ToothSlots::ToothSlots(QList<QTextEdit*> boxes, QTextEdit* notes, QCheckBox* endOfCycle)
    : m_boxes(std::move(boxes))
    , m_notes(notes)
    , m_endOfCycle(endOfCycle) {}

QTextEdit* ToothSlots::box(const QString& fdi) const {
    const int index = boxOf(fdi);
    // Null for a number that names no slot.
    return index >= 0 ? m_boxes[index] : nullptr;
}

void ToothSlots::colour() {
    for (QTextEdit* slot : m_boxes) {
        QPalette palette = slot->palette();
        // The colour comes from the box's plain text, so formatting in the box does not change it.
        palette.setColor(QPalette::Base, colourOf(statusOf(slot->toPlainText())));
        slot->setPalette(palette);
    }
}
