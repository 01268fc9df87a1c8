// SPDX-License-Identifier: GPL-3.0-or-later

#include "BenchSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Formats a time cell. A negative value means no figure and gives an empty cell. Smaller times get
// more decimals: 0.05 gives 0.0500, 5 gives 5.000, 50 gives 50.00 and 250 gives 250.0.
QString milliseconds(double ms) {
    if (ms < 0)
        return {};
    return QString::number(ms, 'f', ms < 0.1 ? 4 : ms < 10 ? 3 : ms < 100 ? 2 : 1);
}

// Program time over bare time with two decimals, so 12 and 4 give 3.00x. The cell is empty when
// the program figure is negative or the bare time is not positive.
QString ratio(double of, double to) {
    return of >= 0 && to > 0 ? QString::number(of / to, 'f', 2) + u'x' : QString();
}

// Names the running benchmark program in each row's first cell.
QString programName() {
    return QCoreApplication::applicationName();
}

// Prints the row and appends it to the table file.
void emitRow(const TableRow& row) {
    const QStringList cells = {programName(),
                               row.figure,
                               milliseconds(row.wallMs),
                               milliseconds(row.cpuMs),
                               milliseconds(row.bareWallMs),
                               milliseconds(row.bareCpuMs),
                               ratio(row.cpuMs, row.bareCpuMs),
                               ratio(row.wallMs, row.bareWallMs),
                               row.notes};
    // The cells joined into one Markdown table row; the same bytes go to standard output and to
    // the table file.
    const QByteArray line = ("| " + cells.join(QStringLiteral(" | ")) + " |\n").toUtf8();
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
    const QString table = qEnvironmentVariable("CORVELLA_BENCH_TABLE");
    if (table.isEmpty())
        return;
    QFile file(table);
    // When the file cannot be opened, the row is only printed.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

// Google Benchmark reports times in each case's own unit, while every table figure is in
// milliseconds; 2500 microseconds become 2.5.
double toMilliseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return value / 1e6;
    case benchmark::kMicrosecond:
        return value / 1e3;
    case benchmark::kMillisecond:
        return value;
    case benchmark::kSecond:
        return value * 1e3;
    }
    return value;
}

// The console's report, and each case's figures kept for the side-by-side table.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double wallMs;
        double cpuMs;
        QString counters;
    };

    KeepingReporter()
        : ConsoleReporter(OO_Tabular) {}

    // A case run once gives its figures; a case repeated (--benchmark_repetitions) gives the
    // median of its repetitions.
    void ReportRuns(const std::vector<Run>& runs) override {
        // The console report is printed first, so the usual output stays as it was.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A run with an error marks the whole session failed and leaves no figures.
            if (run.error_occurred) {
                m_failed = true;
                continue;
            }
            // Only plain iteration runs and the median aggregate are kept; the mean, the deviation
            // and other aggregates are skipped.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            const std::string name = run.run_name.str();
            // Before a case's median arrives, each iteration run overwrites the previous one. Once
            // the median is recorded, later iteration runs of that case cannot replace it.
            if (!median && m_medians.count(name))
                continue;
            if (median)
                m_medians.insert(name);
            QStringList counters;
            for (const auto& [counter, value] : run.counters)
                counters << QStringLiteral("%1 %2").arg(QString::fromStdString(counter),
                                                        QString::number(value.value, 'g', 7));
            // A case's registration position is recorded the first time it appears, so it shows up
            // once in order().
            if (!m_figures.count(name))
                m_order.push_back({{run.family_index, run.per_family_instance_index}, name});
            // The adjusted times are per iteration, so each figure is the mean over that run's
            // iterations.
            m_figures[name] = {toMilliseconds(run.GetAdjustedRealTime(), run.time_unit),
                               toMilliseconds(run.GetAdjustedCPUTime(), run.time_unit),
                               counters.join(u", ")};
        }
    }

    bool failed() const { return m_failed; }
    // The cases in the order they were registered, however their runs were interleaved.
    std::vector<std::string> order() const {
        // Sorting by family and instance index restores registration order; the name only breaks
        // ties.
        std::vector<std::pair<std::pair<int64_t, int64_t>, std::string>> sorted = m_order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> names;
        for (const auto& entry : sorted)
            names.push_back(entry.second);
        return names;
    }
    const Figures* figures(const std::string& name) const {
        const auto it = m_figures.find(name);
        return it == m_figures.end() ? nullptr : &it->second;
    }

private:
    bool m_failed = false;
    std::vector<std::pair<std::pair<int64_t, int64_t>, std::string>> m_order;
    std::map<std::string, Figures> m_figures;
    std::set<std::string> m_medians;
};

} // namespace

void useOffscreenPlatform() {
    // An empty variable counts as unset here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool runBenchmarks(int& argc, char** argv, const std::vector<SideBySide>& pairs) {
    // Initialize takes Google Benchmark's own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Maps each program case to its bare case, and marks bare cases so they get no row of their
    // own.
    std::map<std::string, std::string> bareOf;
    std::map<std::string, bool> isBare;
    for (const SideBySide& pair : pairs) {
        bareOf[pair.program] = pair.bare;
        isBare[pair.bare] = true;
    }
    std::printf("\n| program | figure | wall ms | CPU ms | bare wall ms | bare CPU ms | CPU ratio "
                "| wall ratio | notes |\n");
    for (const std::string& name : reporter.order()) {
        if (isBare.count(name))
            continue;
        // Every name from order() has figures, because ReportRuns records the two together.
        const KeepingReporter::Figures* figures = reporter.figures(name);
        // The -1 bare times leave the bare cells and both ratios empty unless the paired case ran.
        TableRow row{QString::fromStdString(name),
                     figures->wallMs,
                     figures->cpuMs,
                     -1,
                     -1,
                     figures->counters};
        const auto pair = bareOf.find(name);
        if (pair != bareOf.end()) {
            if (const KeepingReporter::Figures* bare = reporter.figures(pair->second)) {
                row.bareWallMs = bare->wallMs;
                row.bareCpuMs = bare->cpuMs;
                // The bare case's counters follow the program's in the notes, after "; bare: ".
                if (!bare->counters.isEmpty())
                    row.notes += QStringLiteral("; bare: ") + bare->counters;
            }
        }
        emitRow(row);
    }
    // False when any run reported an error.
    return !reporter.failed();
}

void addTableRow(const TableRow& row) {
    emitRow(row);
}

int benchIterations(int iterations) {
    // Setting the variable, even to an empty value, forces a single iteration.
    return qEnvironmentVariableIsSet("CORVELLA_BENCH_ONCE") ? 1 : iterations;
}

void fixedRuns(benchmark::internal::Benchmark* bench) {
    // With one repetition no median is made, so the reporter keeps the iteration run's mean.
    bench->Unit(benchmark::kMillisecond)->Iterations(benchIterations(3))->Repetitions(1);
}

double peakMemoryMb() {
    // Without this file, or without a VmHWM line, the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line reads like "VmHWM:   204800 kB". The first word after the label is in kB, so 204800
    // gives 200 MB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
