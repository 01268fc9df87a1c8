// SPDX-License-Identifier: GPL-3.0-or-later

// Moving the appointment book one day forward on ten years of full day files: from the click to
// the filled page, against reading the same file with the bare quoted-line reader. Runs on a copy
// of the practice. Run through scripts/bench (a release build).
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "agenda/AppointmentBook.h"
#include "app/App.h"
#include "common/Clock.h"
#include "common/QuotedLineFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// The practice's generated days.
QDate g_firstDay;
QDate g_lastDay;

AppointmentBook* g_agenda = nullptr;
QAbstractButton* g_nextDay = nullptr;
const ProgramFolder* g_folder = nullptr;

// Keeps the agenda on generated days, so the run never adds files to the practice.
void stayOnGeneratedDays() {
    if (g_agenda->currentDate() >= g_lastDay)
        g_agenda->showDate(g_firstDay);
}

// With `painted`, the page is painted as well.
void BM_AgendaNextDay(benchmark::State& state, bool painted) {
    for (auto _ : state) {
        state.PauseTiming();
        stayOnGeneratedDays();
        state.ResumeTiming();
        g_nextDay->click();
        if (painted)
            g_agenda->repaint();
        benchmark::DoNotOptimize(g_agenda->field(23)->text());
    }
}
BENCHMARK_CAPTURE(BM_AgendaNextDay, filled, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AgendaNextDay, painted, true)->Unit(benchmark::kMicrosecond);

void BM_BareDayFileRead(benchmark::State& state) {
    QDate day = g_firstDay;
    for (auto _ : state) {
        day = day >= g_lastDay ? g_firstDay : day.addDays(1);
        benchmark::DoNotOptimize(quotedfile::read(g_folder->agendaDayPath(day)));
    }
}
BENCHMARK(BM_BareDayFileRead)->Unit(benchmark::kMicrosecond);

// The same days moved to and read bare, alternating, so both see the same caches.
void printRatio() {
    const int kDays = std::min(365, int(g_firstDay.daysTo(g_lastDay)));
    g_agenda->showDate(g_firstDay);
    qint64 moving = 0, reading = 0;
    QElapsedTimer timer;
    for (int i = 0; i < kDays; ++i) {
        timer.start();
        g_nextDay->click();
        moving += timer.nsecsElapsed();
        timer.start();
        benchmark::DoNotOptimize(
            quotedfile::read(g_folder->agendaDayPath(g_agenda->currentDate())));
        reading += timer.nsecsElapsed();
    }
    addTableRow({QStringLiteral("one day forward, against the bare read of its file (%1 days "
                                "alternating)")
                     .arg(kDays),
                 moving / 1e6 / kDays, -1, reading / 1e6 / kDays, -1,
                 QStringLiteral("the bare figure is quotedfile::read")});
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ScratchPractice practice;
    g_folder = &practice.folder();
    g_firstDay = QDate(practice.size().firstYear, 1, 1);
    g_lastDay = g_firstDay.addDays(practice.size().agendaDays - 1);

    FixedClock clock(QDateTime(g_firstDay, QTime(9, 0)));
    BenchProgram program(practice.folder(), clock);
    App& app = program.app();
    g_agenda = &app.screen<AppointmentBook>();
    app.show(*g_agenda);
    for (QAbstractButton* b : g_agenda->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Il giorno successivo"))
            g_nextDay = b;

    const bool ran = runBenchmarks(argc, argv, {{"BM_AgendaNextDay/filled", "BM_BareDayFileRead"}});
    printRatio();
    return ran ? 0 : 1;
}
