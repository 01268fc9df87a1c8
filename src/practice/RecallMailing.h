// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/Recalls.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;
class PrintSurface;

// Reaching the patients of the recall list: which lines a way may reach (the patient's consent
// for it and the address it needs), the texts the practice edits for each way, letters and
// address labels drawn on a print surface, the SMS service's file.
namespace recallmailing {

// ---- Who may be reached ------------------------------------------------------------------

struct Skipped {
    recalls::Line line;
    QString why; // in Italian: "manca il consenso alle e-mail", "indirizzo e-mail non valido: x"
};
struct Reach {
    QList<recalls::Line> lines;
    QList<Skipped> skipped;
};
// Letters and labels need consent to post and an address; e-mail a consent and a well-formed
// address; SMS a consent and a mobile number. A telephone way reaches everyone not skipped by
// the list itself.
Reach reachable(const QList<recalls::Line>& lines, recalls::Way way);

bool isEmailAddress(const QString& text);
// A mobile number as the SMS service takes it: digits, an optional leading "+", blanks, dots and
// dashes between them; 6 to 15 digits.
bool isMobileNumber(const QString& text);
// The number with its separators taken out ("+39 333-1234567" is "+393331234567").
QString dialledNumber(const QString& text);
// The lines skipped, one per line: "Rossi Mario: manca il consenso alle e-mail".
QString skippedText(const QList<Skipped>& skipped);

// ---- The texts ----------------------------------------------------------------------------

// The keys of the practice's texts for recalls.
inline const QString kLetterKey = QStringLiteral("richiamo/lettera");
inline const QString kEmailSubjectKey = QStringLiteral("richiamo/email-oggetto");
inline const QString kEmailKey = QStringLiteral("richiamo/email");
inline const QString kSmsKey = QStringLiteral("richiamo/sms");
// The text saved under the key, or the text a new practice starts from.
QString text(Database& db, const QString& key);
QString defaultText(const QString& key);

// ---- Letters and labels -------------------------------------------------------------------

// One letter per line, each on its own page, from the text filled with the line's card.
void printLetters(PrintSurface& surface, Database& db, const QList<recalls::Line>& lines,
                  const QString& letter, const QDate& today);

// An A4 sheet of address labels: rows and columns, the top and side margins in millimetres.
struct LabelSheet {
    int rows = 8;
    int columns = 3;
    int topMm = 0;
    int sideMm = 0;
};
LabelSheet labelSheet(Database& db);
// What is wrong with a sheet about to be saved, in Italian; nothing when it may be.
std::optional<QString> sheetProblem(const LabelSheet& sheet);
void saveLabelSheet(Database& db, const LabelSheet& sheet);

// The labels of the lines, the first on label `start` (1 is the top-left, counted along the
// rows) of a partly used sheet, the rest on as many sheets as they need.
void printLabels(PrintSurface& surface, const LabelSheet& sheet, const QList<recalls::Line>& lines,
                 int start);

// ---- SMS ----------------------------------------------------------------------------------

// The SMS service's file: a header ("Numero;Messaggio") and one row per line, the number as
// dialled and the message filled from the card. Written whole in place of `path` or not at all;
// false with `error` saying why.
bool writeSmsFile(const QString& path, Database& db, const QList<recalls::Line>& lines,
                  const QString& message, const QDate& today, QString* error);

} // namespace recallmailing
