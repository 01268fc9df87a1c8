// Record-store operations on a large practice. Run through scripts/bench (a release build).
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/ItalianFormats.h"
#include "store/Database.h"
#include "store/Ledger.h"
#include "store/ProgramFolder.h"
#include "store/Recordset.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

QString g_path;

std::unique_ptr<Recordset> openSource(const QString& source, const QVariantList& params = {}) {
    auto rs = std::make_unique<Recordset>();
    rs->setDatabaseName(g_path);
    rs->setRecordSource(source, params);
    rs->refresh();
    return rs;
}

void BM_OpenCardsTable(benchmark::State& state) {
    for (auto _ : state) {
        auto cards = openSource(QStringLiteral("Pazienti"));
        benchmark::DoNotOptimize(cards->recordCount());
    }
}
BENCHMARK(BM_OpenCardsTable)->Unit(benchmark::kMillisecond);

void BM_SeekById(benchmark::State& state) {
    auto cards = openSource(QStringLiteral("Pazienti"));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> id(1, cards->recordCount());
    for (auto _ : state) {
        cards->seek(Recordset::Index::PrimaryKey, id(random));
        benchmark::DoNotOptimize(cards->text(QStringLiteral("cognome")));
    }
}
BENCHMARK(BM_SeekById)->Unit(benchmark::kMicrosecond);

void BM_SurnameContainsSearch(benchmark::State& state) {
    const QString sql = QStringLiteral("SELECT ID, cognome, Nome, \"Data di nascita\", spee "
                                       "FROM Pazienti WHERE it_like(?, cognome) ORDER BY ID DESC");
    int found = 0;
    for (auto _ : state) {
        auto result = openSource(sql, {QStringLiteral("*ross*")});
        found = result->recordCount();
    }
    state.counters["cards"] = found;
}
BENCHMARK(BM_SurnameContainsSearch)->Unit(benchmark::kMillisecond);

void BM_PatientLedgerRows(benchmark::State& state) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> patient(1, 32767);
    const QString sql = ledger::patientSelect();
    qint64 rows = 0, runs = 0;
    for (auto _ : state) {
        auto ledger = openSource(sql, {QString::number(patient(random))});
        Amount due;
        for (; !ledger->eof(); ledger->moveNext())
            due += ledger->amount(QStringLiteral("Dovuto")).value_or(Amount{});
        benchmark::DoNotOptimize(due);
        rows += ledger->recordCount();
        ++runs;
    }
    state.counters["rows"] = runs ? double(rows) / double(runs) : 0;
}
BENCHMARK(BM_PatientLedgerRows)->Unit(benchmark::kMillisecond);

void BM_YearPeriodReadAndSum(benchmark::State& state) {
    const QString sql = ledger::periodSelect(QStringLiteral(
        "Fatti.ID, Fatti.Data, Fatti.Riferimento, Fatti.PagamentiCtn, "
        "Fatti.PagamentiBanca, Fatti.versamentoCC, Fatti.Prelievi, Fatti.Dovuto, "
        "Fatti.Pagato, Fatti.Fatturato, Fatti.Cognome, Fatti.Nome, Fatti.DateDiffer"));
    const QStringList columns = {"PagamentiCtn", "PagamentiBanca", "versamentoCC", "Prelievi",
                                 "Dovuto",       "Pagato",         "Fatturato"};
    const qint64 from = fmt::dayNumber(QDate(2020, 1, 1));
    const qint64 to = fmt::dayNumber(QDate(2020, 12, 31));
    int rows = 0;
    for (auto _ : state) {
        auto period = openSource(sql, {from, to});
        QVector<Amount> totals(columns.size());
        for (; !period->eof(); period->moveNext())
            for (int c = 0; c < columns.size(); ++c)
                totals[c] += period->amount(columns[c]).value_or(Amount{});
        benchmark::DoNotOptimize(totals);
        rows = period->recordCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_YearPeriodReadAndSum)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_path = ProgramFolder(benchPracticeFolder()).defaultDatabasePath();
    // Keep the connection open for the whole run, as the program does.
    const std::shared_ptr<Database> db = Database::open(g_path);

    runBenchmarks(argc, argv);

    std::printf("peak memory: %.1f MB\n", peakMemoryMb());
    return 0;
}
