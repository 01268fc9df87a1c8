// SPDX-License-Identifier: GPL-3.0-or-later

// One keystroke in the patient search on a large practice: from the typed character to the
// filled result list, beside the bare engine's same selection. Runs on a copy of the practice.
// Run through scripts/bench (a release build).
#include "BareEngine.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "app/App.h"
#include "common/Clock.h"
#include "registry/PatientSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

PatientSearch* g_search = nullptr;
BareEngine* g_bare = nullptr;

void BM_SearchKeystroke(benchmark::State& state, const char* typedBefore, const char* key) {
    QLineEdit* box = g_search->searchBox()->lineEdit();
    for (auto _ : state) {
        state.PauseTiming();
        box->setText(QString::fromUtf8(typedBefore));
        state.ResumeTiming();
        box->insert(QString::fromUtf8(key));
        benchmark::DoNotOptimize(g_search->lines().size());
    }
    state.counters["lines"] = double(g_search->lines().size());
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, surname_ros, "ro", "s")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, surname_ari, "ar", "i")->Unit(benchmark::kMillisecond);

// The search's selection by the bare engine, with its own LIKE in place of it_like (the same
// for these letters): the floor a keystroke cannot go below.
void BM_SearchSelectionBare(benchmark::State& state, const char* typed) {
    const int select = g_bare->prepare(QStringLiteral(
        "SELECT ID, cognome, Nome, spee FROM Pazienti WHERE cognome LIKE ? ORDER BY ID DESC"));
    const QString pattern = u'%' + QString::fromUtf8(typed) + u'%';
    qint64 rows = 0;
    for (auto _ : state)
        rows = g_bare->run(select, {pattern}).rows;
    state.counters["lines"] = double(rows);
}
BENCHMARK_CAPTURE(BM_SearchSelectionBare, ros, "ros")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchSelectionBare, ari, "ari")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ScratchPractice practice;
    BareEngine bare(practice.databasePath());
    g_bare = &bare;

    Clock clock;
    BenchProgram program(practice.folder(), clock);
    g_search = &program.app().screen<PatientSearch>();
    program.app().show(*g_search);
    return runBenchmarks(argc, argv,
                         {{"BM_SearchKeystroke/surname_ros", "BM_SearchSelectionBare/ros"},
                          {"BM_SearchKeystroke/surname_ari", "BM_SearchSelectionBare/ari"}})
               ? 0
               : 1;
}
