// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/ProgramFolder.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Builds a large, realistic practice in a program folder: 32,767 cards, a million ledger rows over
// ten years (one patient has 2,000 of them), a 300-entry price list, ten years of agenda day
// files, a 200-line estimate, and one card with long notes, fifty tooth entries and five large
// pictures. The same seed gives the same practice.
struct PracticeSize {
    int cards = 32767;
    int ledgerRows = 1000000; // the busy patient's 2,000 included
    int priceEntries = 300;
    int agendaDays = 3650;
    int firstYear = 2016;    // the ledger covers firstYear .. firstYear + 9
    int pictureWidth = 2400; // the rich card's five JPEGs, about 5 MB each at this size
    int pictureHeight = 1800;

    // The practice the tests run every benchmark on once: every special card is there, with
    // few rows, days and pixels.
    static PracticeSize tiny() { return {32767, 20000, 30, 40, 2016, 64, 48}; }
};

// The card whose estimate holds 200 lines (its works-to-do file in Prv).
inline constexpr qint64 kEstimatePatient = 777;
inline constexpr int kEstimateLines = 200;
// One patient of the practice has 2,000 ledger rows, for the diary's benchmarks; no other row
// is his.
inline constexpr qint64 kBusyPatient = 4242;
inline constexpr int kBusyPatientRows = 2000;
// The card with long notes, fifty tooth entries and five pictures, and an ordinary one.
inline constexpr qint64 kRichPatient = 12345;
inline constexpr qint64 kPlainPatient = 20000;

// Empties the folder and generates the practice in it.
void generatePractice(const QString& folder, const PracticeSize& size = {}, unsigned seed = 1960);

// The benchmarks' practice: the folder named by CORVELLA_BENCH_FOLDER (a temporary folder
// otherwise), generated there at its full size when it holds no practice of this generator's
// version. Benchmarks only read it: whatever they run on is a ScratchPractice.
struct BenchPractice {
    QString folder;
    PracticeSize size;
};
BenchPractice benchPractice();

// A copy of the bench practice in a temporary program folder (database, price list, patient
// and agenda files, and a Locdb naming the copy), removed with this object, safety copies
// included. Its store holds the days, lists and price list taken in from those files, as the
// program's first opening leaves it.
class ScratchPractice {
public:
    ScratchPractice();
    ScratchPractice(const ScratchPractice&) = delete;
    ScratchPractice& operator=(const ScratchPractice&) = delete;

    const ProgramFolder& folder() const { return m_folder; }
    QString databasePath() const { return m_folder.defaultDatabasePath(); }
    const PracticeSize& size() const { return m_size; }

private:
    QTemporaryDir m_dir;
    ProgramFolder m_folder;
    PracticeSize m_size;
};
