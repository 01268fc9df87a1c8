// SPDX-License-Identifier: GPL-3.0-or-later

// The money screens on a large practice: one year's totals, the general accounting and the
// summary over a year, the patient queries, a cash row saved, the clean-up's erasures and backup
// copy, and the safety copies (plain, encrypted) with their check, with the bare engine's same
// selections and sums beside them. Everything runs on copies; the practice itself is never
// changed. Run through scripts/bench (a release build).
#include "BareEngine.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "accounting/AccountingHub.h"
#include "accounting/AccountsPeriodPicker.h"
#include "accounting/CashEntry.h"
#include "accounting/GeneralAccounts.h"
#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "ledger/Summaries.h"
#include "ledger/SummaryPeriodPicker.h"
#include "practice/Erasure.h"
#include "practice/Ledger.h"
#include "queries/PatientQueries.h"
#include "store/Backups.h"
#include "store/CopyCipher.h"
#include "store/Database.h"
#include "store/ProgramFolder.h"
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

QString g_practice;    // the generated practice's database, only read
QTemporaryDir* g_work; // the erasures' copies live here
App* g_app = nullptr;  // the program on a copy of the practice
BareEngine* g_bare = nullptr;
const QString kTotals = QStringLiteral(
    "SELECT COUNT(*), COALESCE(SUM(Dovuto), 0), COALESCE(SUM(Pagato), 0), "
    "COALESCE(SUM(Fatturato), 0), COALESCE(SUM(PagamentiCtn), 0), COALESCE(SUM(PagamentiBanca), "
    "0), COALESCE(SUM(versamentoCC), 0), COALESCE(SUM(Prelievi), 0) FROM Fatti WHERE %1");

// A copy of the practice's database in the work folder.
QString copyPractice(const QString& name) {
    const QString path = QDir(g_work->path()).filePath(name);
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QFile::copy(g_practice, path);
    return path;
}

// The year's totals on the bare engine, prepared: run with the first and last day's numbers.
int prepareYearTotals() {
    return g_bare->prepare(kTotals.arg(ledger::dayNumberBetween(QStringLiteral("DateDiffer"))));
}

// The aggregate the screens run, by the bare engine.
void BM_YearTotalsBareSum(benchmark::State& state) {
    const int sum = prepareYearTotals();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_bare->run(sum, {fmt::dayNumber(kFirst), fmt::dayNumber(kLast)}));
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
    setPeriod(g_app->screen<AccountsPeriodPicker>());
    GeneralAccounts& accounts = g_app->screen<GeneralAccounts>();
    AccountingHub& select = g_app->screen<AccountingHub>();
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

// A money screen's selection over the year and the year's totals, by the bare engine.
void runBareSelectionAndTotals(benchmark::State& state, const QString& selection) {
    const int rows = g_bare->prepare(selection);
    const int sum = prepareYearTotals();
    const QVariantList period = {fmt::dayNumber(kFirst), fmt::dayNumber(kLast)};
    qint64 read = 0;
    for (auto _ : state) {
        read = g_bare->run(rows, period).rows;
        benchmark::DoNotOptimize(g_bare->run(sum, period));
    }
    state.counters["rows"] = double(read);
}

// The general accounting's selection and totals by the bare engine.
void BM_GeneralAccountingBare(benchmark::State& state) {
    runBareSelectionAndTotals(
        state,
        ledger::periodSelect(QStringLiteral(
            "Fatti.ID, Fatti.Data, Fatti.Riferimento, Fatti.PagamentiCtn, Fatti.PagamentiBanca, "
            "Fatti.versamentoCC, Fatti.Prelievi, Fatti.Dovuto, Fatti.Pagato, Fatti.Fatturato, "
            "Fatti.Cognome, Fatti.Nome, Fatti.DateDiffer")));
}
BENCHMARK(BM_GeneralAccountingBare)->Unit(benchmark::kMillisecond);

void BM_SummaryLoads(benchmark::State& state) {
    SummaryPeriodPicker& picker = g_app->screen<SummaryPeriodPicker>();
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
        Summaries& summary = g_app->screen<Summaries>();
        rows = summary.model()->rowCount();
        summary.goToMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SummaryLoads)->Unit(benchmark::kMillisecond);

// The summary's selection and totals by the bare engine.
void BM_SummaryBare(benchmark::State& state) {
    runBareSelectionAndTotals(
        state,
        ledger::periodSelectNewestDayFirst(QStringLiteral(
            "Fatti.Data, Fatti.Nome, Fatti.Cognome, Fatti.Dovuto, Fatti.Pagato, Fatti.Fatturato, "
            "Fatti.ID, Fatti.CodicePaziente, Fatti.\"Prestazione eseguita\", Fatti.DateDiffer")));
}
BENCHMARK(BM_SummaryBare)->Unit(benchmark::kMillisecond);

void BM_TagEveryStatus(benchmark::State& state) {
    PatientQueries& queries = g_app->screen<PatientQueries>();
    queries.findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText(QStringLiteral("*"));
    for (auto _ : state)
        queries.tag();
    state.counters["lines"] = queries.lines()->rowCount();
}
BENCHMARK(BM_TagEveryStatus)->Unit(benchmark::kMillisecond);

void BM_SaveCashRowUntilTheYearShows(benchmark::State& state) {
    setPeriod(g_app->screen<AccountsPeriodPicker>());
    CashEntry& entry = g_app->screen<CashEntry>();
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
    state.counters["rows"] = g_app->screen<GeneralAccounts>().model()->rowCount();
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
BENCHMARK(BM_RemoveIrregularCards)->Apply(fixedRuns);

void BM_EraseEverything(benchmark::State& state) {
    for (auto _ : state) {
        auto db = freshCopy(state, false);
        erasure::eraseAll(*db);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EraseEverything)->Apply(fixedRuns);

void BM_BackupCopy(benchmark::State& state) {
    auto db = Database::open(g_app->databasePath());
    const QString copy = QDir(g_work->path()).filePath(QStringLiteral("backup.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
        db->backupTo(copy);
    }
    state.counters["MB"] = double(QFileInfo(copy).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BackupCopy)->Apply(fixedRuns);

// The safety copy the program takes at closing: the engine's copy read back and checked, plain
// (arg 0) or encrypted to the practice's key (arg 1), in a Backup folder of the work folder.
void BM_SafetyCopy(benchmark::State& state) {
    auto db = Database::open(g_app->databasePath());
    const Backups backups{ProgramFolder(g_work->path())};
    std::optional<copycipher::PracticeKey> key;
    if (state.range(0))
        key = copycipher::makeKey("frase delle copie del banco", copycipher::Cost::Least);
    QString copy;
    for (auto _ : state) {
        state.PauseTiming();
        if (!copy.isEmpty())
            QFile::remove(copy);
        state.ResumeTiming();
        copy = backups.make(*db, QDateTime(QDate(2021, 1, 15), QTime(10, 0)), key);
    }
    state.counters["MB"] = double(QFileInfo(copy).size()) / (1024.0 * 1024.0);
    QFile::remove(copy);
}
BENCHMARK(BM_SafetyCopy)->Arg(0)->Arg(1)->Apply(fixedRuns);

// The check of a copy: the engine's integrity check and every table's rows counted against the
// practice.
void BM_CopyCheck(benchmark::State& state) {
    auto db = Database::open(g_app->databasePath());
    const QString copy = QDir(g_work->path()).filePath(QStringLiteral("checked.mdb"));
    QFile::remove(copy);
    db->backupTo(copy);
    for (auto _ : state)
        benchmark::DoNotOptimize(Database::checkCopy(copy, db.get()));
    QFile::remove(copy);
}
BENCHMARK(BM_CopyCheck)->Apply(fixedRuns);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ScratchPractice practice;
    g_practice = ProgramFolder(benchPractice().folder).defaultDatabasePath();
    QTemporaryDir work;
    g_work = &work;
    BareEngine bare(practice.databasePath());
    g_bare = &bare;

    FixedClock clock(QDateTime(QDate(2021, 1, 15), QTime(10, 0)));
    BenchProgram program(practice.folder(), clock);
    g_app = &program.app();
    return runBenchmarks(argc, argv,
                         {{"BM_YearTotalsAsScreensComputeThem", "BM_YearTotalsBareSum"},
                          {"BM_GeneralAccountingBecomesActive", "BM_GeneralAccountingBare"},
                          {"BM_SummaryLoads", "BM_SummaryBare"}})
               ? 0
               : 1;
}
