// SPDX-License-Identifier: GPL-3.0-or-later

// Users and the access log on a practice of its own whose log holds 1,000,000 rows (1,000 when
// the tests run every benchmark once): a login at the Argon2id cost chosen, the row a card's
// opening adds, the "Accessi" list of one patient over the last 24 months, and --verify-log's
// walk of the whole chain. Run through scripts/bench (a release build).
#include "BenchSupport.h"
#include "practice/AccessLog.h"
#include "practice/PracticeUsers.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString kOwner = QStringLiteral("Titolare dello studio");
const QString kPassword = QStringLiteral("una password lunga");
constexpr qint64 kPatients = 30000;
const QDateTime kStart(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);

std::shared_ptr<Database> g_db;
qint64 g_rows = 0;

// The log written as the program writes it, chained row by row, in one transaction: a row a
// minute, the patients taken in turn.
void fillLog(Database& db, qint64 rows) {
    Transaction tx(db);
    Statement insert(db, QStringLiteral("INSERT INTO RegistroAccessi (ID, Momento, Utente, "
                                        "Postazione, IDPaziente, Evento, Dettaglio, Impronta) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    QString previous;
    for (qint64 id = 1; id <= rows; ++id) {
        const QString moment = kStart.addSecs(id * 60).toString(Qt::ISODateWithMs);
        const qint64 patient = 1 + id % kPatients;
        const QString hash = accesslog::rowHash(
            previous, id, moment, kOwner, QStringLiteral("studio-1"), QString::number(patient),
            QStringLiteral("Apertura"), QStringLiteral("Scheda"));
        insert.bind({id, moment, kOwner, QStringLiteral("studio-1"), patient,
                     QStringLiteral("Apertura"), QStringLiteral("Scheda"), hash});
        insert.run();
        previous = hash;
    }
    db.exec(QStringLiteral("INSERT INTO RegistroFine (ID, Impronta) VALUES (1, ?)"), {previous});
    // The file's counter goes on after the highest ID written.
    tx.commit();
}

void BM_Login(benchmark::State& state) {
    for (auto _ : state)
        if (!users::authenticate(*g_db, kOwner, kPassword))
            state.SkipWithError("login refused");
}

// What opening a card adds when the practice has users: its log row, chained and stored.
void BM_LogRowOfAnOpening(benchmark::State& state) {
    qint64 patient = 1;
    for (auto _ : state)
        accesslog::append(*g_db, {QDateTime::currentDateTimeUtc(), kOwner,
                                  QStringLiteral("studio-1"), patient++ % kPatients,
                                  QStringLiteral("Apertura"), QStringLiteral("Scheda")});
}

void BM_PatientAccesses(benchmark::State& state) {
    accesslog::Filter filter;
    filter.patient = 4242 % kPatients;
    filter.to = kStart.addSecs(g_rows * 60).date();
    filter.from = filter.to.addMonths(-24);
    qsizetype shown = 0;
    for (auto _ : state)
        shown = accesslog::rows(*g_db, filter, 10000).size();
    state.counters["rows"] = double(shown);
}

void BM_VerifyLog(benchmark::State& state) {
    for (auto _ : state) {
        const accesslog::Verification result = accesslog::verify(*g_db);
        if (!result.intact())
            state.SkipWithError("the chain is broken");
        state.counters["rows"] = double(result.rows);
    }
}

} // namespace

BENCHMARK(BM_Login)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogRowOfAnOpening)->Unit(benchmark::kMillisecond)->Iterations(benchIterations(200));
BENCHMARK(BM_PatientAccesses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyLog)->Unit(benchmark::kMillisecond)->Apply(fixedRuns);

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Corvella.mdb"));
    g_db = Database::create(path, QDate(2026, 3, 5));
    users::add(*g_db, kOwner, users::Role::Owner, kPassword, kPassword);
    g_rows = qEnvironmentVariableIsSet("CORVELLA_BENCH_ONCE") ? 1000 : 1000000;
    fillLog(*g_db, g_rows);
    std::printf("access log: %lld rows\n", static_cast<long long>(g_rows));
    const bool ran = runBenchmarks(argc, argv);
    g_db.reset();
    return ran ? 0 : 1;
}
