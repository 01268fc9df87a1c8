// SPDX-License-Identifier: GPL-3.0-or-later

// The per-patient screens on a large practice: the card active again, the works chart opened and
// coloured, a card seek onto a patient with five large pictures, the archive's first picture
// shown; the seek and the picture beside the bare engine reading the same. Runs on a copy of the
// practice. Run through scripts/bench (a release build).
#include "BareEngine.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "chart/WorksChart.h"
#include "clinical/PhotoArchive.h"
#include "common/Clock.h"
#include "registry/PatientCard.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "ui/PictureBox.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kRich = kRichPatient;
constexpr qint64 kPlain = kPlainPatient;

App* g_app = nullptr;
BareEngine* g_bare = nullptr;

void BM_CardActiveAgain(benchmark::State& state) {
    PatientCard& card = g_app->screen<PatientCard>();
    card.records().seek(Recordset::Index::PrimaryKey, kRich);
    for (auto _ : state) {
        g_app->hide(card);
        g_app->show(card);
    }
}
BENCHMARK(BM_CardActiveAgain)->Unit(benchmark::kMillisecond);

void BM_ChartOpenedAndColoured(benchmark::State& state) {
    WorksChart& chart = g_app->screen<WorksChart>();
    for (auto _ : state) {
        state.PauseTiming();
        g_app->hide(chart);
        chart.records().seek(Recordset::Index::PrimaryKey, kPlain);
        state.ResumeTiming();
        chart.records().seek(Recordset::Index::PrimaryKey, kRich);
        g_app->show(chart);
    }
    g_app->hide(chart);
}
BENCHMARK(BM_ChartOpenedAndColoured)->Unit(benchmark::kMillisecond);

void BM_CardSeekOntoFivePictures(benchmark::State& state) {
    PatientCard& card = g_app->screen<PatientCard>();
    for (auto _ : state) {
        state.PauseTiming();
        card.records().seek(Recordset::Index::PrimaryKey, kPlain);
        state.ResumeTiming();
        card.records().seek(Recordset::Index::PrimaryKey, kRich);
    }
}
BENCHMARK(BM_CardSeekOntoFivePictures)->Unit(benchmark::kMicrosecond);

// The card's row without its pictures, as the card lands on it.
void BM_CardRowBare(benchmark::State& state) {
    QStringList columns;
    for (const ColumnDef& c : schema::table(QStringLiteral("Pazienti"))->columns)
        columns << (c.kind == ColumnKind::Picture ? QStringLiteral("NULL AS %1")
                                                  : QStringLiteral("%1"))
                       .arg(schema::quoted(c.name));
    const int row = g_bare->prepare(
        QStringLiteral("SELECT %1 FROM Pazienti WHERE ID = ?").arg(columns.join(u", ")));
    for (auto _ : state)
        benchmark::DoNotOptimize(g_bare->run(row, {kRich}));
}
BENCHMARK(BM_CardRowBare)->Unit(benchmark::kMicrosecond);

void BM_ArchiveFirstPictureShown(benchmark::State& state) {
    PhotoArchive& archive = g_app->screen<PhotoArchive>();
    g_app->show(archive);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        archive.records().seek(Recordset::Index::PrimaryKey, kPlain);
        state.ResumeTiming();
        archive.records().seek(Recordset::Index::PrimaryKey, kRich);
        benchmark::DoNotOptimize(archive.picture(1)->grab());
        bytes = archive.picture(1)->bytes().size();
    }
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
    g_app->hide(archive);
}
BENCHMARK(BM_ArchiveFirstPictureShown)->Unit(benchmark::kMillisecond);

// The picture's bytes read by the bare engine: what the archive adds is mostly decoding it.
void BM_PictureBytesBare(benchmark::State& state) {
    const int picture = g_bare->prepare(QStringLiteral("SELECT Foto2 FROM Pazienti WHERE ID = ?"));
    for (auto _ : state)
        benchmark::DoNotOptimize(g_bare->run(picture, {kRich}));
}
BENCHMARK(BM_PictureBytesBare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ScratchPractice practice;
    BareEngine bare(practice.databasePath());
    g_bare = &bare;

    Clock clock;
    BenchProgram program(practice.folder(), clock);
    g_app = &program.app();
    return runBenchmarks(argc, argv,
                         {{"BM_CardSeekOntoFivePictures", "BM_CardRowBare"},
                          {"BM_ArchiveFirstPictureShown", "BM_PictureBytesBare"}})
               ? 0
               : 1;
}
