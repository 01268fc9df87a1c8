// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/PeriodontalExam.h"
#include "store/StoreError.h"

#include <QDate>
#include <QList>

class Database;

// The periodontal exams in the store (EsamiParodontali): one row per card and date, a text per
// tooth, and the scores' counts written with every change. Kept by the card's ID; deleting a card
// deletes its exams.
namespace periodontalexams {

struct ExamDate {
    qint64 id = 0;
    QDate date;
    perio::Scores scores;
};

// The card's exams, oldest first, with their stored scores. Throws StoreError.
QList<ExamDate> listOf(Database& db, qint64 patientId);

// The exam; RowMissing when it was deleted meanwhile. Throws StoreError.
perio::Exam read(Database& db, qint64 examId);

// The exam of that date (one already stored, from any workstation, is the one given), with the
// teeth listed as missing marked so when it is new. Throws StoreError.
qint64 start(Database& db, qint64 patientId, const QDate& date, const QList<int>& missingTeeth);

struct Written {
    perio::ToothValues stored;  // the tooth as the store holds it now
    QList<RefusedEdit> refused; // values changed elsewhere since shown: not overwritten
};

// Stores what was typed on a tooth, in one transaction with the exam's scores: each value that
// differs from `shown` is written where the store still holds what was shown (or already holds
// the value typed); a value another workstation changed meanwhile keeps that workstation's and
// is listed as refused ("Dente 16, mesio-vestibolare, profondità": the value typed). Values not
// typed take what the store holds. RowMissing when the exam was deleted. Throws StoreError.
Written writeTooth(Database& db, qint64 examId, int tooth, const perio::ToothValues& shown,
                   const perio::ToothValues& typed);

// Deletes one exam.
void remove(Database& db, qint64 examId);
// Deleting a card deletes its exams (erasures and the card's own deletion, in their transaction).
void removeOf(Database& db, qint64 patientId);

} // namespace periodontalexams
