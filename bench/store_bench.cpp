// Record-store operations on a large practice, on the file and (CORVELLA_BENCH_SERVER) on a
// server. Run through scripts/bench (a release build).
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/ItalianFormats.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/Ledger.h"
#include "store/ProgramFolder.h"
#include "store/Recordset.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

// One practice per engine: the generated file and, when CORVELLA_BENCH_SERVER names a server
// database, the same practice copied there once. Every case runs on each, side by side.
struct Practice {
    const char* engine;
    QString location;
};

std::unique_ptr<Recordset> openSource(const Practice& p, const QString& source,
                                      const QVariantList& params = {}) {
    auto rs = std::make_unique<Recordset>();
    rs->setDatabaseName(p.location);
    rs->setRecordSource(source, params);
    rs->refresh();
    return rs;
}

void openCardsTable(benchmark::State& state, const Practice& p) {
    for (auto _ : state) {
        auto cards = openSource(p, QStringLiteral("Pazienti"));
        benchmark::DoNotOptimize(cards->recordCount());
    }
}

void seekById(benchmark::State& state, const Practice& p) {
    auto cards = openSource(p, QStringLiteral("Pazienti"));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> id(1, cards->recordCount());
    for (auto _ : state) {
        cards->seek(Recordset::Index::PrimaryKey, id(random));
        benchmark::DoNotOptimize(cards->text(QStringLiteral("cognome")));
    }
}

// What one keystroke in the search window asks of the store.
void surnameContainsSearch(benchmark::State& state, const Practice& p) {
    const QString sql = QStringLiteral("SELECT ID, cognome, Nome, \"Data di nascita\", spee "
                                       "FROM Pazienti WHERE it_like(?, cognome) ORDER BY ID DESC");
    int found = 0;
    for (auto _ : state) {
        auto result = openSource(p, sql, {QStringLiteral("*ross*")});
        found = result->recordCount();
    }
    state.counters["cards"] = found;
}

// One patient's diary.
void patientLedgerRows(benchmark::State& state, const Practice& p) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> patient(1, 32767);
    const QString sql = ledger::patientSelect();
    qint64 rows = 0, runs = 0;
    for (auto _ : state) {
        auto ledger = openSource(p, sql, {QString::number(patient(random))});
        Amount due;
        for (; !ledger->eof(); ledger->moveNext())
            due += ledger->amount(QStringLiteral("Dovuto")).value_or(Amount{});
        benchmark::DoNotOptimize(due);
        rows += ledger->recordCount();
        ++runs;
    }
    state.counters["rows"] = runs ? double(rows) / double(runs) : 0;
}

void yearPeriodReadAndSum(benchmark::State& state, const Practice& p) {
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
        auto period = openSource(p, sql, {from, to});
        QVector<Amount> totals(columns.size());
        for (; !period->eof(); period->moveNext())
            for (int c = 0; c < columns.size(); ++c)
                totals[c] += period->amount(columns[c]).value_or(Amount{});
        benchmark::DoNotOptimize(totals);
        rows = period->recordCount();
    }
    state.counters["rows"] = rows;
}

// One year's totals as the accounts take them: one aggregate in the engine.
void yearTotals(benchmark::State& state, const Practice& p) {
    const std::shared_ptr<Database> db = Database::open(p.location);
    const qint64 from = fmt::dayNumber(QDate(2020, 1, 1));
    const qint64 to = fmt::dayNumber(QDate(2020, 12, 31));
    for (auto _ : state)
        benchmark::DoNotOptimize(ledger::periodTotals(*db, from, to));
}

void registerCases(const Practice& p) {
    const struct {
        const char* name;
        void (*run)(benchmark::State&, const Practice&);
        benchmark::TimeUnit unit;
    } cases[] = {
        {"OpenCardsTable", openCardsTable, benchmark::kMillisecond},
        {"SeekById", seekById, benchmark::kMicrosecond},
        {"SurnameContainsSearch", surnameContainsSearch, benchmark::kMillisecond},
        {"PatientLedgerRows", patientLedgerRows, benchmark::kMillisecond},
        {"YearPeriodReadAndSum", yearPeriodReadAndSum, benchmark::kMillisecond},
        {"YearTotals", yearTotals, benchmark::kMillisecond},
    };
    for (const auto& c : cases)
        benchmark::RegisterBenchmark((std::string("BM_") + c.name + '/' + p.engine).c_str(), c.run,
                                     p)
            ->Unit(c.unit);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<Practice> practices{
        {"file", ProgramFolder(benchPracticeFolder()).defaultDatabasePath()}};
    const QString server = qEnvironmentVariable("CORVELLA_BENCH_SERVER");
    if (!server.isEmpty()) {
        if (Database::isEmptyServerDatabase(server)) {
            std::printf("copying the practice to the server...\n");
            databasecopy::copy(practices[0].location, server);
        }
        practices.push_back({"server", server});
    }
    // Keep the connections open for the whole run, as the program does.
    std::vector<std::shared_ptr<Database>> open;
    for (const Practice& p : practices) {
        open.push_back(Database::open(p.location));
        registerCases(p);
    }

    runBenchmarks(argc, argv);

    std::printf("peak memory: %.1f MB\n", peakMemoryMb());
    return 0;
}
