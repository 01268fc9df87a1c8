// SPDX-License-Identifier: GPL-3.0-or-later

// The patient diary on a large practice, for the patient with 2,000 ledger rows: the diary
// becoming active (selection, grid, figures, card fields) beside the bare engine's selection of
// the same rows, "Inserimento dati" to a ready entry window, and "Salva" to the refreshed diary.
// Runs on a copy of the practice. Run through scripts/bench (a release build).
#include "BareEngine.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/Clock.h"
#include "ledger/PatientDiary.h"
#include "ledger/TreatmentEntry.h"
#include "practice/Ledger.h"
#include "registry/PatientCard.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "ui/RecordsetTableModel.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

App* g_app = nullptr;
std::shared_ptr<Database> g_db;
BareEngine* g_bare = nullptr;

const QString kColumns = QStringLiteral(
    "Fatti.Data, Fatti.\"Prestazione eseguita\", Fatti.Dovuto, Fatti.Pagato, Fatti.Fatturato, "
    "Fatti.ID, Fatti.CodicePaziente, Fatti.Nome, Fatti.Cognome");

PatientDiary& diaryOnBusyPatient() {
    PatientCard& card = g_app->screen<PatientCard>();
    card.standOn(kBusyPatient);
    PatientDiary& diary = g_app->screen<PatientDiary>();
    diary.setPatient(kBusyPatient, QStringLiteral("Carla"), QStringLiteral("ASSIDUI"));
    return diary;
}

void BM_DiaryActive(benchmark::State& state) {
    PatientDiary& diary = diaryOnBusyPatient();
    g_app->show(diary);
    for (auto _ : state) {
        state.PauseTiming();
        g_app->hide(diary);
        state.ResumeTiming();
        g_app->show(diary);
        benchmark::DoNotOptimize(diary.balanceDueText());
    }
    if (diary.grid().rowCount() != kBusyPatientRows)
        state.SkipWithError("the busy patient's rows are missing");
    state.counters["rows"] = diary.grid().rowCount();
    g_app->hide(diary);
}
BENCHMARK(BM_DiaryActive)->Unit(benchmark::kMillisecond);

// The diary's selection of the same rows by the bare engine: the floor for the diary.
void BM_BareSelection(benchmark::State& state) {
    const int select = g_bare->prepare(ledger::patientSelect(kColumns));
    qint64 rows = 0;
    for (auto _ : state)
        rows = g_bare->run(select, {QString::number(kBusyPatient)}).rows;
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_BareSelection)->Unit(benchmark::kMillisecond);

void BM_NewEntryReady(benchmark::State& state) {
    PatientDiary& diary = diaryOnBusyPatient();
    g_app->show(diary);
    for (auto _ : state) {
        diary.newEntry();
        state.PauseTiming();
        TreatmentEntry& entry = g_app->screen<TreatmentEntry>();
        entry.discard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    g_app->hide(diary);
}
BENCHMARK(BM_NewEntryReady)->Unit(benchmark::kMillisecond);

void BM_SaveToRefreshedDiary(benchmark::State& state) {
    PatientDiary& diary = diaryOnBusyPatient();
    g_app->show(diary);
    for (auto _ : state) {
        state.PauseTiming();
        diary.newEntry();
        TreatmentEntry& entry = g_app->screen<TreatmentEntry>();
        entry.findChild<QLineEdit*>(QStringLiteral("Prestazione eseguita"))
            ->setText(QStringLiteral("Altro:  controllo"));
        entry.findChild<QLineEdit*>(QStringLiteral("Dovuto"))->setText(QStringLiteral("40"));
        state.ResumeTiming();
        entry.save();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Keep the patient at 2,000 rows.
        g_db->exec("DELETE FROM Fatti WHERE ID = (SELECT MAX(ID) FROM Fatti)");
        state.ResumeTiming();
    }
    g_app->hide(diary);
}
BENCHMARK(BM_SaveToRefreshedDiary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ScratchPractice practice;
    g_db = Database::open(practice.databasePath());
    BareEngine bare(practice.databasePath());
    g_bare = &bare;

    Clock clock;
    bool ran = false;
    {
        BenchProgram program(practice.folder(), clock);
        g_app = &program.app();
        ran = runBenchmarks(argc, argv, {{"BM_DiaryActive", "BM_BareSelection"}});
    }
    g_db.reset();
    return ran ? 0 : 1;
}
