// The money screens on a large practice: one year's totals, the general accounting and the
// summary over a year, the patient queries, a cash row saved, and the clean-up's erasures and
// backup copy. Everything runs on copies; the practice itself is never changed. Run through
// scripts/bench (a release build).
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "accounting/FormContab.h"
#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "ledger/FormList.h"
#include "ledger/FormSelect.h"
#include "ledger/frmInsertBis.h"
#include "queries/FormNuovi.h"
#include "queries/FormSQL.h"
#include "queries/FormSQLgen.h"
#include "store/Database.h"
#include "store/Erasure.h"
#include "store/Ledger.h"
#include "store/ProgramFolder.h"
#include "store/Schema.h"
#include "ui/RecordsetTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringListModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QDate kFirst(2020, 1, 1);
const QDate kLast(2020, 12, 31);

QString g_practice;    // the generated practice's database
QTemporaryDir* g_work; // copies live here
App* g_app = nullptr;  // the program on a copy of the practice

// A copy of the practice's database in the work folder.
QString copyPractice(const QString& name) {
    const QString path = QDir(g_work->path()).filePath(name);
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QFile::copy(g_practice, path);
    return path;
}

void BM_YearTotalsBareSum(benchmark::State& state) {
    auto db = Database::open(g_app->databasePath());
    Statement sum(*db,
                  QStringLiteral("SELECT COUNT(*), SUM(Dovuto), SUM(Pagato), SUM(Fatturato), "
                                 "SUM(PagamentiCtn), SUM(PagamentiBanca), SUM(versamentoCC), "
                                 "SUM(Prelievi) FROM Fatti WHERE %1 BETWEEN ? AND ?")
                      .arg(schema::dayNumberExpr(QStringLiteral("DateDiffer"))));
    qint64 rows = 0;
    for (auto _ : state) {
        sum.bind({fmt::dayNumber(kFirst), fmt::dayNumber(kLast)});
        sum.step();
        rows = sum.int64(0);
        benchmark::DoNotOptimize(sum.int64(1));
        sum.bind({});
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_YearTotalsBareSum)->Unit(benchmark::kMillisecond);

void BM_YearTotalsAsScreensComputeThem(benchmark::State& state) {
    auto db = Database::open(g_app->databasePath());
    ledger::PeriodTotals totals;
    for (auto _ : state) {
        totals = ledger::periodTotals(*db, fmt::dayNumber(kFirst), fmt::dayNumber(kLast));
        benchmark::DoNotOptimize(totals);
    }
    state.counters["rows"] = totals.rows;
}
BENCHMARK(BM_YearTotalsAsScreensComputeThem)->Unit(benchmark::kMillisecond);

void setPeriod(PeriodPicker& picker) {
    picker.findChild<QLineEdit*>(QStringLiteral("txtDal"))->setText(fmt::dateText(kFirst));
    picker.findChild<QLineEdit*>(QStringLiteral("txtAl"))->setText(fmt::dateText(kLast));
    picker.refreshDayNumbers();
}

void BM_GeneralAccountingBecomesActive(benchmark::State& state) {
    setPeriod(g_app->screen<FormSQLgen>());
    FormContab& accounts = g_app->screen<FormContab>();
    FormSelect& select = g_app->screen<FormSelect>();
    for (auto _ : state) {
        state.PauseTiming();
        g_app->hide(accounts);
        g_app->show(select);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        g_app->show(accounts);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = accounts.model()->rowCount();
}
BENCHMARK(BM_GeneralAccountingBecomesActive)->Unit(benchmark::kMillisecond);

void BM_SummaryLoads(benchmark::State& state) {
    FormSQL& picker = g_app->screen<FormSQL>();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_app->show(picker);
        setPeriod(picker);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        picker.showResult();
        QCoreApplication::processEvents();
        state.PauseTiming();
        FormList& summary = g_app->screen<FormList>();
        rows = summary.model()->rowCount();
        summary.goToMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SummaryLoads)->Unit(benchmark::kMillisecond);

void BM_TagEveryStatus(benchmark::State& state) {
    FormNuovi& queries = g_app->screen<FormNuovi>();
    queries.findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText(QStringLiteral("*"));
    for (auto _ : state)
        queries.tag();
    state.counters["lines"] = queries.lines()->rowCount();
}
BENCHMARK(BM_TagEveryStatus)->Unit(benchmark::kMillisecond);

void BM_SaveCashRowUntilTheYearShows(benchmark::State& state) {
    setPeriod(g_app->screen<FormSQLgen>());
    frmInsertBis& entry = g_app->screen<frmInsertBis>();
    for (auto _ : state) {
        state.PauseTiming();
        entry.startNewRow();
        entry.findChild<QLineEdit*>(QStringLiteral("Data"))->setText(QStringLiteral("15/06/2020"));
        entry.findChild<QLineEdit*>(QStringLiteral("Riferimento"))
            ->setText(QStringLiteral("Affitto"));
        entry.findChild<QLineEdit*>(QStringLiteral("PagamentiBanca"))
            ->setText(QStringLiteral("900"));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        entry.save();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = g_app->screen<FormContab>().model()->rowCount();
}
BENCHMARK(BM_SaveCashRowUntilTheYearShows)->Unit(benchmark::kMillisecond);

// The practice copied afresh for each run of a destructive benchmark, outside the timing.
std::shared_ptr<Database> freshCopy(benchmark::State& state, bool irregular) {
    state.PauseTiming();
    auto db = Database::open(copyPractice(QStringLiteral("erase.mdb")));
    if (irregular)
        db->exec(QStringLiteral("UPDATE Pazienti SET daf = '€ 35,00' WHERE ID IN (SELECT ID FROM "
                                "Pazienti WHERE ID % 32 = 0 ORDER BY ID LIMIT 1000)"));
    state.ResumeTiming();
    return db;
}

void BM_RemoveIrregularCards(benchmark::State& state) {
    qint64 rowsBefore = 0, rowsAfter = 0;
    for (auto _ : state) {
        auto db = freshCopy(state, true);
        state.PauseTiming();
        rowsBefore = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Fatti")).toLongLong();
        state.ResumeTiming();
        benchmark::DoNotOptimize(erasure::removeIrregularCards(*db));
        state.PauseTiming();
        rowsAfter = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Fatti")).toLongLong();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["ledger_rows_removed"] = double(rowsBefore - rowsAfter);
}
BENCHMARK(BM_RemoveIrregularCards)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EraseEverything(benchmark::State& state) {
    for (auto _ : state) {
        auto db = freshCopy(state, false);
        erasure::eraseAll(*db);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EraseEverything)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupCopy(benchmark::State& state) {
    auto db = Database::open(g_practice);
    const QString copy = QDir(g_work->path()).filePath(QStringLiteral("backup.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
        db->backupTo(copy);
    }
    state.counters["MB"] = double(QFileInfo(copy).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BackupCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    g_practice = ProgramFolder(benchPracticeFolder()).defaultDatabasePath();
    QTemporaryDir work;
    g_work = &work;
    const ProgramFolder folder(work.path());
    folder.ensureExists();
    const QString path = copyPractice(QStringLiteral("Corvella.mdb"));
    quotedfile::write(folder.locdbPath(), {path});

    FixedClock clock(QDateTime(QDate(2021, 1, 15), QTime(10, 0)));
    BenchProgram program(folder, clock);
    g_app = &program.app();
    runBenchmarks(argc, argv);
    return 0;
}
