// SPDX-License-Identifier: GPL-3.0-or-later

// Patients moving in from another program: a spreadsheet of 10,000 patients saved as CSV read and
// judged against the large practice's 32,767 cards (the dry run, which only reads), and the same
// file imported into a new practice (each run on a practice of its own, made outside the timing).
// Run through scripts/bench (a release build).
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/CsvFile.h"
#include "common/TaxCode.h"
#include "practice/PatientImport.h"
#include "store/Database.h"
#include "store/ProgramFolder.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kRows = 10000;
QByteArray g_file;
QString g_practice;

// A file as a spreadsheet program saves it: Windows-1252, semicolons, a header, every patient
// with a valid tax code, a birth date, an address in three columns and one in four owing money.
QByteArray spreadsheet() {
    QByteArray file = "Cognome;Nome;Codice fiscale;Data di nascita;Indirizzo;CAP;Citt\xE0;"
                      "Provincia;Telefono;Email;Saldo;Note\r\n";
    for (int i = 0; i < kRows; ++i) {
        QString letters;
        for (int n = i, k = 0; k < 3; ++k, n /= 26)
            letters.prepend(QChar(u'A' + n % 26));
        const QString first15 = QStringLiteral("X") + letters + QStringLiteral("MR80A01H501");
        const QString code = first15 + taxcode::personalControlCharacter(first15);
        file += QStringLiteral("Importato%1;Mario;%2;%3/%4/19%5;\"Via Roma, %1\";20100;Milano;MI;"
                               "02 %1;m%1@posta.it;%6;\"nota; con separatore\"\r\n")
                    .arg(i)
                    .arg(code)
                    .arg(1 + i % 28)
                    .arg(1 + i % 12)
                    .arg(30 + i % 70)
                    .arg(i % 4 == 0 ? QStringLiteral("\"120,50\"") : QString())
                    .toLatin1();
    }
    return file;
}

csv::Table table() {
    csv::ReadResult read = csv::read(g_file);
    if (!read.table) {
        std::fprintf(stderr, "patient_import_bench: %s\n", qPrintable(read.problem));
        std::exit(1);
    }
    return std::move(*read.table);
}

// The file read and every row judged against the large practice's cards; nothing stored.
void BM_DryRun10k(benchmark::State& state) {
    auto db = Database::open(g_practice);
    for (auto _ : state) {
        const csv::Table rows = table();
        const patientimport::Plan plan =
            patientimport::plan(*db, rows, patientimport::guessMapping(rows.header));
        state.counters["new"] = plan.newCards;
        if (plan.newCards != kRows)
            state.SkipWithError("every row of the file should be new");
    }
}
BENCHMARK(BM_DryRun10k)->Unit(benchmark::kMillisecond);

// The file read, judged and stored in one transaction into a new practice.
void BM_Import10k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nuovo.mdb"));
        Database::create(path, QDate(2026, 3, 5));
        auto db = Database::open(path);
        state.ResumeTiming();
        const csv::Table rows = table();
        const patientimport::Plan plan = patientimport::run(
            *db, rows, patientimport::guessMapping(rows.header), QDate(2026, 3, 5));
        state.counters["new"] = plan.newCards;
        if (plan.newCards != kRows)
            state.SkipWithError("every row of the file should be stored");
    }
}
BENCHMARK(BM_Import10k)->Apply(fixedRuns);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    // The pictures of the rows a new card keeps are drawn with fonts.
    QGuiApplication qapp(argc, argv);
    g_practice = ProgramFolder(benchPractice().folder).defaultDatabasePath();
    g_file = spreadsheet();
    const bool ran = runBenchmarks(argc, argv);
    std::printf("file: %lld bytes; peak memory: %.1f MB\n", qlonglong(g_file.size()),
                peakMemoryMb());
    return ran ? 0 : 1;
}
