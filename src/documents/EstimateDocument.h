// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/Amount.h"
#include "ui/OdontogramPainter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class PrintSurface;

// An estimate line: reference, ":" and two blanks, service, six blanks, the amount as plain
// decimal text, five blanks, the day it was added. The printed estimates draw the screen's
// values; drawing has no side effects, so the same drawing serves the preview and the printer.
namespace estimate {

QString makeLine(const QString& reference, const QString& service, Amount amount,
                 const QDate& added);
// The amount a line carries: the blank-free word before its closing five blanks and date.
// Nothing when the line does not end so.
std::optional<Amount> lineAmount(const QString& line);

// What the works chart receives from a tooth line ("Da Fare:" and the text after the reference),
// and from an "Altro" line.
bool isToothLine(const QString& line);
bool isOtherLine(const QString& line);
QString toothEntry(const QString& line);
QString notesLine(const QString& line);

// The values printed, as the screen shows them.
struct Document {
    QStringList header; // the three practice lines
    QDate today;
    QString name;
    QString surname;
    QStringList lines;
    QString total;
    QString freeText;
    // The drawing of the mouth, printed below the addressee when there is one.
    std::optional<odontogram::Picture> teeth;
};

void drawDetailed(PrintSurface& surface, const Document& document);
void drawSummary(PrintSurface& surface, const Document& document);

// The log entries of a printout (each goes after a line break).
QString detailedLogEntry(const Document& document);
QString summaryLogEntry(const Document& document);

} // namespace estimate
