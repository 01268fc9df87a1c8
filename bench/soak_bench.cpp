// SPDX-License-Identifier: GPL-3.0-or-later

// A long session on the card screen: 1,000 cards of the large practice opened one after another
// (as the search and the list open them), each edited and saved, then the card closed. Prints the
// peak memory and the mean opening time of the first and of the last hundred cards: a leak or a
// growing cost shows as the second mean above the first. Works on a copy of the practice. Run
// through scripts/bench (a release build); `--cards N` opens N cards instead.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "common/Clock.h"
#include "registry/PatientCard.h"
#include "store/ProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>

namespace {

int g_cards = 1000;
int g_window = 100; // the first and the last this many are compared

// Wall time and this thread's CPU time of each repetition of a step: the machine is shared, so the
// CPU time shows growth that other work on the machine cannot fake.
struct Timings {
    QList<qint64> wall;
    QList<qint64> cpu;
};

class Stopwatch {
public:
    Stopwatch() {
        m_wall.start();
        m_cpu = cpuNow();
    }
    void stopInto(Timings& timings) const {
        timings.wall << m_wall.nsecsElapsed();
        timings.cpu << cpuNow() - m_cpu;
    }

private:
    static qint64 cpuNow() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    QElapsedTimer m_wall;
    qint64 m_cpu;
};

struct Window {
    double meanMs;
    double medianMs;
};

Window window(const QList<qint64>& nanoseconds, qsizetype from) {
    QList<qint64> part = nanoseconds.mid(from, g_window);
    const qint64 sum = std::accumulate(part.begin(), part.end(), qint64(0));
    std::sort(part.begin(), part.end());
    return {double(sum) / double(g_window) / 1e6,
            (part[g_window / 2 - 1] + part[g_window / 2]) / 2e6};
}

void printWindows(const char* what, const QList<qint64>& nanoseconds) {
    const Window first = window(nanoseconds, 0);
    const Window last = window(nanoseconds, g_cards - g_window);
    QStringList medians;
    for (qsizetype from = 0; from < g_cards; from += g_window)
        medians << QString::number(window(nanoseconds, from).medianMs, 'f', 3);
    std::printf("  %s\n    first %d: mean %.3f ms, median %.3f ms; last %d: mean %.3f ms, median "
                "%.3f ms (last/first: mean %.2f, median %.2f)\n    median of each hundred (ms): "
                "%s\n",
                what, g_window, first.meanMs, first.medianMs, g_window, last.meanMs, last.medianMs,
                last.meanMs / first.meanMs, last.medianMs / first.medianMs,
                qPrintable(medians.join(u' ')));
}

// Prints the step's windows, and a table row with the mean of the last cards beside that of the
// first ones.
void printTimings(const char* what, const Timings& timings) {
    printWindows(qPrintable(QStringLiteral("%1, wall time").arg(QLatin1String(what))),
                 timings.wall);
    printWindows(qPrintable(QStringLiteral("%1, CPU time").arg(QLatin1String(what))), timings.cpu);
    const qsizetype last = g_cards - g_window;
    addTableRow({QStringLiteral("soak: %1, mean of the last %2 cards (beside: the first %2)")
                     .arg(QLatin1String(what))
                     .arg(g_window),
                 window(timings.wall, last).meanMs, window(timings.cpu, last).meanMs,
                 window(timings.wall, 0).meanMs, window(timings.cpu, 0).meanMs,
                 QStringLiteral("%1 cards").arg(g_cards)});
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--cards") == 0)
            g_cards = std::max(4, std::atoi(argv[i + 1]));
    g_window = std::min(100, g_cards / 2);
    g_cards -= g_cards % g_window;
    const ScratchPractice practice;
    const ProgramFolder& folder = practice.folder();
    std::printf("peak memory before the program starts: %.1f MB\n", peakMemoryMb());

    FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    BenchProgram program(folder, clock);
    App& app = program.app();
    PatientCard& card = app.screen<PatientCard>();
    auto* address = card.findChild<QLineEdit*>(QStringLiteral("Indirizzo"));
    auto* notes = card.findChild<QPlainTextEdit*>(QStringLiteral("ContenzBite"));
    if (!address || !notes) {
        std::fprintf(stderr, "the card's address or notes box is missing\n");
        return 1;
    }

    QRandomGenerator random(1960);
    Timings openings, saves;
    while (openings.wall.size() < g_cards) {
        const qint64 id = 3 + random.bounded(32760);
        const Stopwatch opening;
        if (!card.showPatient(id))
            continue;
        opening.stopInto(openings);

        const qsizetype n = openings.wall.size();
        address->setText(QStringLiteral("Via del Controllo %1").arg(n));
        notes->setPlainText(QStringLiteral("visto il %1").arg(n));
        const Stopwatch saving;
        if (!card.writePendingEdits()) {
            std::fprintf(stderr, "card %lld could not be saved\n", id);
            return 1;
        }
        saving.stopInto(saves);
        QCoreApplication::processEvents();
    }
    QElapsedTimer closing;
    closing.start();
    app.closeScreen(card);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double closingMs = closing.nsecsElapsed() / 1e6;

    std::printf("%d cards opened, edited and saved on the card screen, then the card closed\n",
                g_cards);
    printTimings("opening (showPatient to the card shown)", openings);
    printTimings("saving (writePendingEdits)", saves);
    std::printf("  closing the card: %.1f ms\n", closingMs);
    std::printf("  peak memory (VmHWM): %.1f MB (target < 200 MB)\n", peakMemoryMb());
    addTableRow(
        {QStringLiteral("soak: closing the card after %1 cards").arg(g_cards), closingMs, -1, -1,
         -1, QStringLiteral("peak memory of the whole run %1 MB").arg(peakMemoryMb(), 0, 'f', 1)});
    return 0;
}
