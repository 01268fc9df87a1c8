#pragma once

#include <QString>
#include <QtGlobal>

class Database;

// Builds a large, realistic practice in a program folder: 32,767 cards, a million ledger rows over
// ten years (one patient has 2,000 of them), a 300-entry price list and ten years of agenda day
// files. The same seed gives the same practice.
struct PracticeSize {
    int cards = 32767;
    int ledgerRows = 1000000;
    int priceEntries = 300;
    int agendaDays = 3650;
    int firstYear = 2016; // the ledger covers firstYear .. firstYear + 9
};

// The card whose estimate holds 200 lines (its works-to-do file in Prv).
inline constexpr qint64 kEstimatePatient = 777;
inline constexpr int kEstimateLines = 200;
// Writes that file in the practice of this folder.
void writeEstimate(const QString& folder);
// One patient of the practice is given 2,000 ledger rows, for the diary's benchmark.
inline constexpr qint64 kBusyPatient = 4242;
inline constexpr int kBusyPatientRows = 2000;
// Tops the busy patient's rows up to kBusyPatientRows (a practice generated before it had them).
void giveBusyPatientRows(Database& db);

void generatePractice(const QString& folder, const PracticeSize& size = {}, unsigned seed = 1960);

// The benchmarks' practice: the folder named by CORVELLA_BENCH_FOLDER (a temporary folder
// otherwise), generated there on first use, with a Locdb naming its database.
QString benchPracticeFolder();
