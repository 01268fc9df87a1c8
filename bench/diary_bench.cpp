// The patient diary on a large practice, for the patient with 2,000 ledger rows: the diary
// becoming active (selection, grid, figures, card fields) beside the bare SQL selection of the
// same rows, "Inserimento dati" to a ready entry window, and "Salva" to the refreshed diary. Run
// through scripts/bench (a release build).
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/Clock.h"
#include "ledger/frmINSERT.h"
#include "ledger/frmOrn.h"
#include "registry/frmScheda.h"
#include "store/Database.h"
#include "store/Ledger.h"
#include "store/Recordset.h"
#include "ui/RecordsetTableModel.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

App* g_app = nullptr;
std::shared_ptr<Database> g_db;

const QString kColumns = QStringLiteral(
    "Fatti.Data, Fatti.\"Prestazione eseguita\", Fatti.Dovuto, Fatti.Pagato, Fatti.Fatturato, "
    "Fatti.ID, Fatti.CodicePaziente, Fatti.Nome, Fatti.Cognome");

frmOrn& diaryOnBusyPatient() {
    frmScheda& card = g_app->screen<frmScheda>();
    card.standOn(kBusyPatient);
    frmOrn& diary = g_app->screen<frmOrn>();
    diary.setPatient(QString::number(kBusyPatient), QStringLiteral("Carla"),
                     QStringLiteral("ASSIDUI"));
    return diary;
}

void BM_DiaryActive(benchmark::State& state) {
    frmOrn& diary = diaryOnBusyPatient();
    g_app->show(diary);
    for (auto _ : state) {
        g_app->hide(diary);
        g_app->show(diary);
        benchmark::DoNotOptimize(diary.balanceDueText());
    }
    if (diary.grid().rowCount() != kBusyPatientRows)
        state.SkipWithError("the busy patient's rows are missing");
    g_app->hide(diary);
}
BENCHMARK(BM_DiaryActive)->Unit(benchmark::kMillisecond);

// The same rows read with the bare engine, every column as text: the floor for the diary.
void BM_BareSelection(benchmark::State& state) {
    for (auto _ : state) {
        Statement st(*g_db, ledger::patientSelect(kColumns));
        st.bind({QString::number(kBusyPatient)});
        int rows = 0;
        while (st.step()) {
            for (int c = 0; c < 9; ++c)
                benchmark::DoNotOptimize(st.text(c));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareSelection)->Unit(benchmark::kMillisecond);

void BM_NewEntryReady(benchmark::State& state) {
    frmOrn& diary = diaryOnBusyPatient();
    g_app->show(diary);
    for (auto _ : state) {
        diary.newEntry();
        state.PauseTiming();
        frmINSERT& entry = g_app->screen<frmINSERT>();
        entry.discard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    g_app->hide(diary);
}
BENCHMARK(BM_NewEntryReady)->Unit(benchmark::kMillisecond);

void BM_SaveToRefreshedDiary(benchmark::State& state) {
    frmOrn& diary = diaryOnBusyPatient();
    g_app->show(diary);
    for (auto _ : state) {
        state.PauseTiming();
        diary.newEntry();
        frmINSERT& entry = g_app->screen<frmINSERT>();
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
    const ProgramFolder programFolder(benchPracticeFolder());
    g_db = Database::open(programFolder.defaultDatabasePath());
    giveBusyPatientRows(*g_db);

    Clock clock;
    {
        BenchProgram program(programFolder, clock);
        g_app = &program.app();
        runBenchmarks(argc, argv);
    }
    g_db.reset();
    return 0;
}
