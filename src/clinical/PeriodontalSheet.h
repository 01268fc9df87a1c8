// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/PeriodontalExams.h"

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <optional>

class Database;
class PrintSurface;
class QPainter;

// What the periodontal chart shows and prints beside the drawing, as plain data and functions
// with no side effects: the scores as text, the comparison of two exams, the scores' history and
// the printed sheet (the same call for the print dialog and a PDF file).
namespace periodontalsheet {

// The scores in the order the chart lists them: plaque and bleeding scores, sites of 4-5 mm and
// of 6 mm or more (count and share), mean depth, mean attachment level, teeth present.
QStringList scoreValues(const perio::Scores& scores);
// Their captions, in the same order.
const QStringList& scoreCaptions();

struct Comparison {
    // A line per site whose depth or attachment changed: "16 MV: profondità +2 mm, attacco
    // +2 mm ▲"; empty without another exam.
    QStringList lines;
    QList<perio::SiteRef> worsened;
};
// The shown exam against another, whichever is older.
Comparison compare(const perio::Exam& shown, const std::optional<perio::Exam>& other);

// "14/12/2026: placca 12,5 %, sanguinamento 8,3 %; ..."
QString historyText(const QList<periodontalexams::ExamDate>& exams);
// The plaque (blue) and bleeding (red) scores over the exams, 0-100 %, oldest on the left.
void paintHistory(QPainter& painter, const QRectF& area,
                  const QList<periodontalexams::ExamDate>& exams, const QFont& font);

// The practice's header lines (Setup's intest1-3). Throws StoreError.
QStringList practiceHeader(Database& db);

struct Sheet {
    QStringList practice;
    QString patient;
    QString birthDate;
    perio::Exam exam;
    std::optional<perio::Exam> compared;
    QList<periodontalexams::ExamDate> history;
};

// The A4 sheet: the practice's header, the patient, the drawing, the scores, the table of values
// and, with another exam, the comparison and the history.
void draw(PrintSurface& surface, const Sheet& sheet);

} // namespace periodontalsheet
