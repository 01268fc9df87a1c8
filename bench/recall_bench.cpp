// SPDX-License-Identifier: GPL-3.0-or-later

// The recall list of a month on the large practice (every card with a recall read, its date
// parsed, the month's lines and their last contacts), beside the bare engine reading the same
// cards; and 500 recall letters filled from their cards and written to a PDF. Runs on a copy of
// the practice. Run through scripts/bench (a release build).
#include "BareEngine.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/PrintSurface.h"
#include "practice/RecallMailing.h"
#include "practice/Recalls.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<Database> g_db;
BareEngine* g_bare = nullptr;
QDate g_today;
QString g_pdf;

void BM_RecallListOfAMonth(benchmark::State& state) {
    recalls::Filter filter;
    filter.period = recalls::thisMonth(g_today);
    qsizetype lines = 0;
    for (auto _ : state)
        lines = recalls::list(*g_db, filter).lines.size();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_RecallListOfAMonth)->Unit(benchmark::kMillisecond);

void BM_RecallCardsBare(benchmark::State& state) {
    const int select = g_bare->prepare(QStringLiteral(
        "SELECT ID, cognome, Nome, \"Data richiamo\", TipoRichiamo, Indirizzo, PHone, CELLULARE, "
        "Email, ConsensoSMS, ConsensoEmail, ConsensoPosta, NonContattare, microd, spee FROM "
        "Pazienti WHERE \"Data richiamo\" IS NOT NULL AND \"Data richiamo\" <> ''"));
    qint64 rows = 0;
    for (auto _ : state)
        rows = g_bare->run(select, {}).rows;
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RecallCardsBare)->Unit(benchmark::kMillisecond);

void BM_FiveHundredLettersToPdf(benchmark::State& state) {
    recalls::Filter filter;
    filter.period = {g_today.addYears(-2), g_today.addYears(1)};
    QList<recalls::Line> lines = recalls::list(*g_db, filter).lines.mid(0, 500);
    const QString letter = recallmailing::text(*g_db, recallmailing::kLetterKey);
    for (auto _ : state) {
        QPdfWriter pdf(g_pdf);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        PrintSurface surface(pdf);
        recallmailing::printLetters(surface, *g_db, lines, letter, g_today);
        surface.endDocument();
    }
    state.counters["letters"] = double(lines.size());
}
BENCHMARK(BM_FiveHundredLettersToPdf)->Apply(fixedRuns);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QGuiApplication app(argc, argv);
    const ScratchPractice practice;
    g_db = Database::open(practice.databasePath());
    // The generator's "today": its recalls fall two years before it to one after.
    g_today = QDate(practice.size().firstYear + 10, 1, 15);
    g_pdf = QDir(practice.folder().file(QStringLiteral("Richiami"))).filePath("lettere.pdf");
    QDir().mkpath(QFileInfo(g_pdf).path());
    BareEngine bare(practice.databasePath());
    g_bare = &bare;
    const bool ran = runBenchmarks(argc, argv, {{"BM_RecallListOfAMonth", "BM_RecallCardsBare"}});
    g_db.reset();
    return ran ? 0 : 1;
}
