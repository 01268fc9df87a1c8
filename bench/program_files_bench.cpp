// SPDX-License-Identifier: GPL-3.0-or-later

// The first opening of a practice whose program folder holds ten years of files: the day files of
// the appointment book, 5,000 per-patient lists and the 300-line price list taken into the store
// in one transaction; and every later opening's check, when the folder holds nothing new, beside
// the bare reading of the same files. Runs on a copy of the practice, whose Prv folder the setup
// fills (outside the timing) with lists named as the program names them. Run through scripts/bench
// (a release build).
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/QuotedLineFile.h"
#include "practice/PatientFiles.h"
#include "practice/PatientLists.h"
#include "practice/ProgramFiles.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Lists in Prv for a ten-year practice; a smaller practice gets as many for its days.
constexpr int kListsForTenYears = 5000;

const ProgramFolder* g_folder = nullptr;
std::shared_ptr<Database> g_db;
int g_days = 0;
int g_lists = 0;
int g_priceLines = 0;

// Fills Prv up to `count` files: works-to-do lists of ten lines, every fifth a memo of three, for
// cards spread over the practice, named as the program names their lists.
void writeLists(Database& db, const ProgramFolder& folder, int count) {
    QList<std::pair<qint64, QString>> cards;
    Statement read(db, QStringLiteral("SELECT ID, cognome FROM Pazienti ORDER BY ID"));
    read.bind({});
    while (read.step())
        cards.append({read.int64(0), read.text(1)});
    const PatientFiles prv(folder);
    int files = int(QDir(folder.prvPath()).entryList(QDir::Files).size());
    const qsizetype step = std::max<qsizetype>(1, cards.size() / count);
    for (qsizetype card = 0; files < count && card < cards.size(); card += step) {
        const auto& [id, surname] = cards[card];
        const auto kind = files % 5 == 4 ? patientlists::Kind::Memo : patientlists::Kind::WorksToDo;
        const QString suffix = patientlists::fileSuffix(kind);
        const QString path = prv.path(id, surname, suffix);
        if (QFileInfo::exists(path))
            continue; // the practice's own estimate stays as it is
        QStringList items;
        if (kind == patientlists::Kind::Memo) {
            items << QStringLiteral("Allergico alla penicillina")
                  << QStringLiteral("Richiamo a sei mesi")
                  << QStringLiteral("Preferisce il mattino");
        } else {
            for (int line = 0; line < 10; ++line)
                items << QStringLiteral("%1:  Otturazione ( )      %2     12/03/2025")
                             .arg(11 + line % 8)
                             .arg(60 + line);
        }
        if (!prv.write(id, surname, items, suffix)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        ++files;
    }
}

// The store as before the first opening: none of the folder's files taken in.
void emptyTheStore(Database& db) {
    Transaction tx(db);
    for (const char* table : {"AgendaGiorni", "ElenchiPazienti", "Tariffario", "FileImportati"})
        db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    db.exec(QStringLiteral("UPDATE Setup SET TariffarioOriginale = NULL"));
    tx.commit();
}

void BM_ImportFolder(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        emptyTheStore(*g_db);
        state.ResumeTiming();
        const programfiles::ImportReport report = programfiles::importFrom(*g_db, *g_folder);
        if (report.days != g_days || report.lists != g_lists || report.priceLines != g_priceLines ||
            !report.problems.isEmpty()) {
            state.SkipWithError(qPrintable(
                QStringLiteral("the folder was not all taken in: %1").arg(report.summary())));
            break;
        }
        state.counters["days"] = report.days;
        state.counters["lists"] = report.lists;
        state.counters["priceLines"] = report.priceLines;
    }
}
BENCHMARK(BM_ImportFolder)->Apply(fixedRuns);

// What every opening does once the files are in: the check finds nothing new and stores nothing.
void BM_OpeningNothingNew(benchmark::State& state) {
    programfiles::importFrom(*g_db, *g_folder); // the first opening, when this case runs alone
    for (auto _ : state) {
        if (!programfiles::hasFiles(*g_folder) ||
            programfiles::importFrom(*g_db, *g_folder).broughtIn()) {
            state.SkipWithError("an opening found something new");
            break;
        }
    }
}
BENCHMARK(BM_OpeningNothingNew)->Unit(benchmark::kMillisecond);

// Reading every file of the folder's three kinds, and nothing else.
void BM_ReadFilesBare(benchmark::State& state) {
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& sub : {g_folder->agdPath(), g_folder->prvPath()}) {
            const QDir dir(sub);
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                bytes += quotedfile::readBytes(dir.filePath(name)).value_or(QByteArray()).size();
        }
        bytes += quotedfile::readBytes(g_folder->tariffarioPath()).value_or(QByteArray()).size();
        state.counters["bytes"] = double(bytes);
    }
}
BENCHMARK(BM_ReadFilesBare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const ScratchPractice practice;
    g_folder = &practice.folder();
    g_db = Database::open(practice.databasePath());
    writeLists(*g_db, practice.folder(),
               std::max(1, kListsForTenYears * practice.size().agendaDays / 3650));
    g_days = int(QDir(practice.folder().agdPath()).entryList(QDir::Files).size());
    g_lists = int(QDir(practice.folder().prvPath()).entryList(QDir::Files).size());
    g_priceLines = int(quotedfile::read(practice.folder().tariffarioPath())->size());
    std::printf("program folder: %d day files, %d list files, %d price-list lines\n", g_days,
                g_lists, g_priceLines);
    const bool ran = runBenchmarks(argc, argv, {{"BM_OpeningNothingNew", "BM_ReadFilesBare"}});
    g_db.reset();
    return ran ? 0 : 1;
}
