// SPDX-License-Identifier: GPL-3.0-or-later

// Moving the appointment book one day forward on ten years of full days in the store: from the
// click to the filled page, beside the bare engine reading the same day's row. On the file and,
// when CORVELLA_BENCH_SERVER names a server database, on the same practice there. Runs on a copy
// of the practice. Run through scripts/bench (a release build).
#include "BareEngine.h"
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "agenda/AppointmentBook.h"
#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "practice/AppointmentDays.h"
#include "practice/ProgramFiles.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// The practice's generated days.
QDate g_firstDay;
QDate g_lastDay;

// The program on one engine, its agenda open, and the bare engine on the same database.
struct Engine {
    std::string name;
    AppointmentBook* agenda = nullptr;
    QAbstractButton* nextDay = nullptr;
    std::unique_ptr<BareEngine> bare;
    int dayRow = -1; // the bare read of a day's row, as agendadays::read sends it
};

[[noreturn]] void giveUp(const QString& what) {
    std::fprintf(stderr, "agenda_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Keeps the agenda on generated days, so every page moved to is a full stored day.
void stayOnGeneratedDays(AppointmentBook& agenda) {
    if (agenda.currentDate() >= g_lastDay)
        agenda.showDate(g_firstDay);
}

// With `painted`, the page is painted as well.
void agendaNextDay(benchmark::State& state, Engine* e, bool painted) {
    for (auto _ : state) {
        state.PauseTiming();
        stayOnGeneratedDays(*e->agenda);
        state.ResumeTiming();
        e->nextDay->click();
        if (painted)
            e->agenda->repaint();
        benchmark::DoNotOptimize(e->agenda->field(23)->text());
    }
}

BareEngine::Read readDayRow(Engine& e, const QDate& day) {
    return e.bare->run(e.dayRow, {fmt::dayNumberText(day)});
}

void bareDayRow(benchmark::State& state, Engine* e) {
    QDate day = g_firstDay;
    for (auto _ : state) {
        day = day >= g_lastDay ? g_firstDay : day.addDays(1);
        benchmark::DoNotOptimize(readDayRow(*e, day));
    }
}

// The same days moved to and read bare, alternating, so both see the same caches.
void printRatio(Engine& e) {
    const int kDays = std::min(365, int(g_firstDay.daysTo(g_lastDay)));
    e.agenda->showDate(g_firstDay);
    qint64 moving = 0, reading = 0;
    QElapsedTimer timer;
    for (int i = 0; i < kDays; ++i) {
        timer.start();
        e.nextDay->click();
        moving += timer.nsecsElapsed();
        timer.start();
        benchmark::DoNotOptimize(readDayRow(e, e.agenda->currentDate()));
        reading += timer.nsecsElapsed();
    }
    addTableRow({QStringLiteral("one day forward on the %1, against the bare read of its row "
                                "(%2 days alternating)")
                     .arg(QString::fromStdString(e.name))
                     .arg(kDays),
                 moving / 1e6 / kDays, -1, reading / 1e6 / kDays, -1,
                 QStringLiteral("the bare figure is the day's row read by the engine alone")});
}

QString dayRowSql() {
    QStringList columns;
    for (int i = 0; i < schema::kDayLines; ++i)
        columns << schema::quoted(agendadays::lineColumn(i));
    return QStringLiteral("SELECT %1, Originale FROM AgendaGiorni WHERE Giorno = ?")
        .arg(columns.join(u','));
}

// The server database holds the scratch practice with its days: copied whole into an empty
// database, or, where an earlier benchmark copied the practice there, its day files taken in
// (once: the import skips files it has taken before).
void prepareServer(const QString& server, const ScratchPractice& practice) {
    try {
        if (Database::isEmptyServerDatabase(server)) {
            std::printf("copying the practice to the server...\n");
            std::fflush(stdout);
            databasecopy::copy(practice.databasePath(), server);
            return;
        }
        programfiles::importFrom(*Database::open(server), practice.folder());
    } catch (const StoreError& error) {
        giveUp(QStringLiteral("cannot put the practice on the server: %1").arg(error.detail()));
    }
}

void openAgenda(App& app, Engine& e) {
    e.agenda = &app.screen<AppointmentBook>();
    app.show(*e.agenda);
    for (QAbstractButton* b : e.agenda->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Il giorno successivo"))
            e.nextDay = b;
    if (!e.nextDay)
        giveUp(QStringLiteral("the agenda has no button for the next day"));
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ScratchPractice practice;
    g_firstDay = QDate(practice.size().firstYear, 1, 1);
    g_lastDay = g_firstDay.addDays(practice.size().agendaDays - 1);
    FixedClock clock(QDateTime(g_firstDay, QTime(9, 0)));

    // On the server, a program folder of its own whose Locdb names the server database.
    const QString server = qEnvironmentVariable("CORVELLA_BENCH_SERVER");
    QTemporaryDir serverFolder;
    if (!server.isEmpty()) {
        prepareServer(server, practice);
        if (!serverFolder.isValid())
            giveUp(QStringLiteral("cannot make a temporary folder"));
        quotedfile::write(ProgramFolder(serverFolder.path()).locdbPath(), {server});
    }

    std::vector<std::unique_ptr<BenchProgram>> programs;
    std::vector<std::unique_ptr<Engine>> engines;
    std::vector<SideBySide> pairs;
    const auto addEngine = [&](const char* name, const ProgramFolder& folder,
                               const QString& location) {
        programs.push_back(std::make_unique<BenchProgram>(folder, clock));
        auto e = std::make_unique<Engine>();
        e->name = name;
        openAgenda(programs.back()->app(), *e);
        e->agenda->showDate(g_firstDay);
        if (e->agenda->currentDate() != g_firstDay)
            giveUp(QStringLiteral("the agenda on the %1 cannot read its days")
                       .arg(QString::fromUtf8(name)));
        e->bare = std::make_unique<BareEngine>(location);
        e->dayRow = e->bare->prepare(dayRowSql());
        if (readDayRow(*e, g_firstDay).rows != 1)
            giveUp(QStringLiteral("the %1 holds no stored day for %2")
                       .arg(QString::fromUtf8(name), fmt::longDate(g_firstDay)));
        const std::string filled = "BM_AgendaNextDay/filled/" + e->name;
        const std::string painted = "BM_AgendaNextDay/painted/" + e->name;
        const std::string bare = "BM_BareDayRow/" + e->name;
        benchmark::RegisterBenchmark(filled.c_str(), agendaNextDay, e.get(), false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(painted.c_str(), agendaNextDay, e.get(), true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(bare.c_str(), bareDayRow, e.get())
            ->Unit(benchmark::kMicrosecond);
        pairs.push_back({filled, bare});
        engines.push_back(std::move(e));
    };
    addEngine("file", practice.folder(), practice.databasePath());
    if (!server.isEmpty())
        addEngine("server", ProgramFolder(serverFolder.path()), server);

    const bool ran = runBenchmarks(argc, argv, pairs);
    for (const auto& e : engines)
        printRatio(*e);
    return ran ? 0 : 1;
}
