// SPDX-License-Identifier: GPL-3.0-or-later

// The estimate on a large practice with a 200-line estimate: becoming active (settings re-read,
// price list and works-to-do list read from the store) and stopping being active (row and list
// written durably). Runs on a copy of the practice. Run through scripts/bench (a release build).
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/Clock.h"
#include "documents/Estimate.h"
#include "registry/PatientCard.h"
#include "store/Recordset.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <benchmark/benchmark.h>

namespace {

App* g_app = nullptr;

void BM_EstimateActivated(benchmark::State& state) {
    Estimate& estimate = g_app->screen<Estimate>();
    PatientCard& card = g_app->screen<PatientCard>();
    estimate.records().seek(Recordset::Index::PrimaryKey, kEstimatePatient);
    for (auto _ : state) {
        state.PauseTiming();
        g_app->show(card);
        state.ResumeTiming();
        g_app->show(estimate);
    }
    state.counters["lines"] = double(estimate.lines().size());
    g_app->hide(estimate);
}
BENCHMARK(BM_EstimateActivated)->Unit(benchmark::kMillisecond);

void BM_EstimateDeactivated(benchmark::State& state) {
    Estimate& estimate = g_app->screen<Estimate>();
    PatientCard& card = g_app->screen<PatientCard>();
    estimate.records().seek(Recordset::Index::PrimaryKey, kEstimatePatient);
    auto* total = estimate.findChild<QLineEdit*>(QStringLiteral("int2"));
    auto* lines = qobject_cast<QStringListModel*>(estimate.lineList()->model());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_app->show(estimate);
        // A pending edit and a changed line, so the row and the list are really written.
        total->setText(QString::number(20000 + ++round));
        lines->setData(lines->index(0),
                       QStringLiteral("Altro:  Visita ( )      %1     01/01/2025").arg(round));
        state.ResumeTiming();
        g_app->show(card);
    }
}
BENCHMARK(BM_EstimateDeactivated)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ScratchPractice practice;

    Clock clock;
    BenchProgram program(practice.folder(), clock);
    g_app = &program.app();
    return runBenchmarks(argc, argv) ? 0 : 1;
}
