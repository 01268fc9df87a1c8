// Moving the appointment book one day forward on ten years of full day files: from the click to
// the filled page, against reading the same file with the bare quoted-line reader. Run through
// scripts/bench (a release build).
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "agenda/FormAgend.h"
#include "app/App.h"
#include "common/Clock.h"
#include "common/QuotedLineFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const PracticeSize kSize;
const QDate kFirstDay(kSize.firstYear, 1, 1);
const QDate kLastDay = kFirstDay.addDays(kSize.agendaDays - 1);

FormAgend* g_agenda = nullptr;
QAbstractButton* g_nextDay = nullptr;
ProgramFolder* g_folder = nullptr;

// Keeps the agenda on generated days, so the run never adds files to the practice.
void stayOnGeneratedDays() {
    if (g_agenda->currentDate() >= kLastDay)
        g_agenda->showDate(kFirstDay);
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
    QDate day = kFirstDay;
    for (auto _ : state) {
        day = day >= kLastDay ? kFirstDay : day.addDays(1);
        benchmark::DoNotOptimize(quotedfile::read(g_folder->agendaDayPath(day)));
    }
}
BENCHMARK(BM_BareDayFileRead)->Unit(benchmark::kMicrosecond);

// The same days moved to and read bare, alternating, so both see the same caches.
void printRatio() {
    constexpr int kDays = 365;
    g_agenda->showDate(kFirstDay);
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
    std::printf("one day forward: %.1f us, bare read of its file: %.1f us, ratio %.2f\n",
                moving / 1000.0 / kDays, reading / 1000.0 / kDays, double(moving) / reading);
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    ProgramFolder folder(benchPracticeFolder());
    g_folder = &folder;

    FixedClock clock(QDateTime(kFirstDay, QTime(9, 0)));
    BenchProgram program(folder, clock);
    App& app = program.app();
    g_agenda = &app.screen<FormAgend>();
    app.show(*g_agenda);
    for (QAbstractButton* b : g_agenda->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Il giorno successivo"))
            g_nextDay = b;

    runBenchmarks(argc, argv);
    printRatio();
    return 0;
}
