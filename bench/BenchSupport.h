// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// What every benchmark program does around its measurements.

// Chooses the offscreen platform unless another was asked for; call before the application
// object exists.
void useOffscreenPlatform();

// A figure of the program beside the same work done by the bare engine (or another floor) in the
// same run: the two cases' names as Google Benchmark reports them.
struct SideBySide {
    std::string program;
    std::string bare;
};
// Runs the registered Google Benchmark cases with the command line's options, then prints every
// case's wall and CPU time in milliseconds with its counters, next to its bare case and the
// ratios where it has one; the same lines are appended, as Markdown table rows, to the file named
// by CORVELLA_BENCH_TABLE. False when a case failed.
bool runBenchmarks(int& argc, char** argv, const std::vector<SideBySide>& pairs = {});
// One row of that table (times in milliseconds; negative: none), for figures timed without
// Google Benchmark; printed and appended the same way.
struct TableRow {
    QString figure;
    double wallMs = -1;
    double cpuMs = -1;
    double bareWallMs = -1;
    double bareCpuMs = -1;
    QString notes;
};
void addTableRow(const TableRow& row);
// Cases that change data run a fixed, small number of times: once when CORVELLA_BENCH_ONCE is
// set (the tests run every benchmark once on a tiny practice).
int benchIterations(int iterations);
// Registers such a case, or one that writes a long document: three runs in milliseconds, not
// repeated (its figure is their mean): BENCHMARK(BM_EraseEverything)->Apply(fixedRuns).
void fixedRuns(benchmark::internal::Benchmark* bench);
// The most resident memory this process has held so far (VmHWM), in MB.
double peakMemoryMb();
