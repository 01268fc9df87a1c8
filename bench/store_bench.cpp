// SPDX-License-Identifier: GPL-3.0-or-later

// Record-store operations on a large practice, on the file and (CORVELLA_BENCH_SERVER) on a
// server, each beside the same statement run by the bare engine. Only reads the practice. Run
// through scripts/bench (a release build).
#include "BareEngine.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/ItalianFormats.h"
#include "practice/Ledger.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/ProgramFolder.h"
#include "store/Recordset.h"
#include "store/Schema.h"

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
    BareEngine* bare = nullptr;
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

const QString kSearch = QStringLiteral("SELECT ID, cognome, Nome, \"Data di nascita\", spee "
                                       "FROM Pazienti WHERE it_like(?, cognome) ORDER BY ID DESC");

const QString kYearColumns = QStringLiteral(
    "Fatti.ID, Fatti.Data, Fatti.Riferimento, Fatti.PagamentiCtn, Fatti.PagamentiBanca, "
    "Fatti.versamentoCC, Fatti.Prelievi, Fatti.Dovuto, Fatti.Pagato, Fatti.Fatturato, "
    "Fatti.Cognome, Fatti.Nome, Fatti.DateDiffer");
// The day numbers of the year 2020's first and last days.
qint64 yearFrom() {
    return fmt::dayNumber(QDate(2020, 1, 1));
}
qint64 yearTo() {
    return fmt::dayNumber(QDate(2020, 12, 31));
}

// What one keystroke in the search window asks of the store.
void surnameContainsSearch(benchmark::State& state, const Practice& p) {
    const QString sql = kSearch;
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
        benchmark::DoNotOptimize(
            ledger->sumOfAmounts(int(ledger->columnNames().indexOf(QStringLiteral("Dovuto")))));
        rows += ledger->recordCount();
        ++runs;
    }
    state.counters["rows"] = runs ? double(rows) / double(runs) : 0;
}

// The rows read, then each amount column summed over them where they lie.
void yearPeriodReadAndSum(benchmark::State& state, const Practice& p) {
    const QString sql = ledger::periodSelect(kYearColumns);
    const QStringList columns = {"PagamentiCtn", "PagamentiBanca", "versamentoCC", "Prelievi",
                                 "Dovuto",       "Pagato",         "Fatturato"};
    int rows = 0;
    for (auto _ : state) {
        auto period = openSource(p, sql, {yearFrom(), yearTo()});
        const QStringList names = period->columnNames();
        QVector<AmountSum> totals;
        for (const QString& column : columns)
            totals << period->sumOfAmounts(int(names.indexOf(column))).value_or(AmountSum{});
        benchmark::DoNotOptimize(totals);
        rows = period->recordCount();
    }
    state.counters["rows"] = rows;
}

// One year's totals as the accounts take them: one aggregate in the engine.
void yearTotals(benchmark::State& state, const Practice& p) {
    const std::shared_ptr<Database> db = Database::open(p.location);
    for (auto _ : state)
        benchmark::DoNotOptimize(ledger::periodTotals(*db, yearFrom(), yearTo()));
}

// The same work by the bare engine: the statements the store runs, every value read.

void openCardsTableBare(benchmark::State& state, const Practice& p) {
    const int keys = p.bare->prepare(QStringLiteral("SELECT ID FROM Pazienti ORDER BY ID"));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.bare->run(keys));
}

void seekByIdBare(benchmark::State& state, const Practice& p) {
    // The card's row without its pictures, as a table source lands on it.
    QStringList columns;
    for (const ColumnDef& c : schema::table(QStringLiteral("Pazienti"))->columns)
        columns << (c.kind == ColumnKind::Picture ? QStringLiteral("NULL AS %1")
                                                  : QStringLiteral("%1"))
                       .arg(schema::quoted(c.name));
    const int row = p.bare->prepare(
        QStringLiteral("SELECT %1 FROM Pazienti WHERE ID = ?").arg(columns.join(u", ")));
    const int cards =
        int(p.bare->run(p.bare->prepare(QStringLiteral("SELECT ID FROM Pazienti"))).rows);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> id(1, cards);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.bare->run(row, {id(random)}));
}

// On the file the engine's own LIKE (case-insensitive for ASCII letters, as "ross" needs); on
// the server the very statement.
void surnameContainsSearchBare(benchmark::State& state, const Practice& p) {
    const bool server = p.bare->isServer();
    const int search =
        p.bare->prepare(server ? kSearch
                               : QString(kSearch).replace(QStringLiteral("it_like(?, cognome)"),
                                                          QStringLiteral("cognome LIKE ?")));
    const QString pattern = server ? QStringLiteral("*ross*") : QStringLiteral("%ross%");
    qint64 found = 0;
    for (auto _ : state)
        found = p.bare->run(search, {pattern}).rows;
    state.counters["cards"] = double(found);
}

void patientLedgerRowsBare(benchmark::State& state, const Practice& p) {
    const int select = p.bare->prepare(ledger::patientSelect());
    std::mt19937 random(11);
    std::uniform_int_distribution<int> patient(1, 32767);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.bare->run(select, {QString::number(patient(random))}));
}

void yearPeriodReadAndSumBare(benchmark::State& state, const Practice& p) {
    const int select = p.bare->prepare(ledger::periodSelect(kYearColumns));
    qint64 rows = 0;
    for (auto _ : state)
        rows = p.bare->run(select, {yearFrom(), yearTo()}).rows;
    state.counters["rows"] = double(rows);
}

void yearTotalsBare(benchmark::State& state, const Practice& p) {
    const int sum = p.bare->prepare(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Dovuto), 0), COALESCE(SUM(Pagato), 0), "
                       "COALESCE(SUM(Fatturato), 0), COALESCE(SUM(PagamentiCtn), 0), "
                       "COALESCE(SUM(PagamentiBanca), 0), COALESCE(SUM(versamentoCC), 0), "
                       "COALESCE(SUM(Prelievi), 0) FROM Fatti WHERE %1")
            .arg(ledger::dayNumberBetween(QStringLiteral("DateDiffer"))));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.bare->run(sum, {yearFrom(), yearTo()}));
}

// Each case on one engine, then the bare engine's same work, side by side.
void registerCases(const Practice& p, std::vector<SideBySide>& pairs) {
    using Case = void (*)(benchmark::State&, const Practice&);
    const struct {
        const char* name;
        Case run;
        Case bare;
        benchmark::TimeUnit unit;
    } cases[] = {
        {"OpenCardsTable", openCardsTable, openCardsTableBare, benchmark::kMillisecond},
        {"SeekById", seekById, seekByIdBare, benchmark::kMicrosecond},
        {"SurnameContainsSearch", surnameContainsSearch, surnameContainsSearchBare,
         benchmark::kMillisecond},
        {"PatientLedgerRows", patientLedgerRows, patientLedgerRowsBare, benchmark::kMillisecond},
        {"YearPeriodReadAndSum", yearPeriodReadAndSum, yearPeriodReadAndSumBare,
         benchmark::kMillisecond},
        {"YearTotals", yearTotals, yearTotalsBare, benchmark::kMillisecond},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("BM_") + c.name + '/' + p.engine;
        const std::string bare = std::string("BM_") + c.name + "Bare/" + p.engine;
        benchmark::RegisterBenchmark(name.c_str(), c.run, p)->Unit(c.unit);
        benchmark::RegisterBenchmark(bare.c_str(), c.bare, p)->Unit(c.unit);
        pairs.push_back({name, bare});
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<Practice> practices{
        {"file", ProgramFolder(benchPractice().folder).defaultDatabasePath()}};
    const QString server = qEnvironmentVariable("CORVELLA_BENCH_SERVER");
    if (!server.isEmpty()) {
        if (Database::isEmptyServerDatabase(server)) {
            std::printf("copying the practice to the server...\n");
            std::fflush(stdout);
            databasecopy::copy(practices[0].location, server);
        }
        practices.push_back({"server", server});
    }
    // Keep the connections open for the whole run, as the program does.
    std::vector<std::shared_ptr<Database>> open;
    std::vector<std::unique_ptr<BareEngine>> bare;
    std::vector<SideBySide> pairs;
    for (Practice& p : practices) {
        open.push_back(Database::open(p.location));
        bare.push_back(std::make_unique<BareEngine>(p.location));
        p.bare = bare.back().get();
        registerCases(p, pairs);
    }

    const bool ran = runBenchmarks(argc, argv, pairs);
    std::printf("peak memory: %.1f MB\n", peakMemoryMb());
    return ran ? 0 : 1;
}
