// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Database;
class PrintSurface;

// The end-of-cycle sheet handed to a patient whose treatment cycle ends: after-care warnings,
// the clinical notes marked as important, the balance still due, lines for updates and the
// signature.
namespace endofcycle {

// The diary's menu prints the introduction and a blank before the notes; the treatment entry's
// "Fine ciclo" does not.
enum class Form { Diary, Entry };

struct Sheet {
    QStringList practice; // the three header lines
    QString practiceEmail;
    QString firstName;
    QString surname;
    QString clinicalNotes; // plain text; its line breaks start new lines
    QString balance;       // the diary's "Deve a saldo", such as "€ 150,00"; may be blank
    QDateTime now;
};

// The practice's header lines (`intest1` ... `intest3`) and e-mail, as Setup holds them now.
void readPractice(Database& db, Sheet& sheet);

// Draws the sheet; no side effects, so the same call serves the preview and the printer.
void draw(PrintSurface& surface, const Sheet& sheet, Form form);

// The line the estimate log gets once the sheet is printed, on a new line at the log's end.
QString logEntry(const QDate& today, const QString& balance);

} // namespace endofcycle
