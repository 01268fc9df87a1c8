// One keystroke in the patient search on a large practice: from the typed character to the
// filled result list. Run through scripts/bench (a release build).
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "PracticeGenerator.h"
#include "app/App.h"
#include "common/Clock.h"
#include "registry/frmCerca.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

frmCerca* g_search = nullptr;

void BM_SearchKeystroke(benchmark::State& state, const char* typedBefore, const char* key) {
    QLineEdit* box = g_search->searchBox()->lineEdit();
    for (auto _ : state) {
        state.PauseTiming();
        box->setText(QString::fromUtf8(typedBefore));
        state.ResumeTiming();
        box->insert(QString::fromUtf8(key));
        benchmark::DoNotOptimize(g_search->lines().size());
    }
    state.counters["lines"] = double(g_search->lines().size());
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, surname_ros, "ro", "s")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, surname_ari, "ar", "i")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication qapp(argc, argv);
    const ProgramFolder programFolder(benchPracticeFolder());

    Clock clock;
    BenchProgram program(programFolder, clock);
    g_search = &program.app().screen<frmCerca>();
    program.app().show(*g_search);
    runBenchmarks(argc, argv);
    return 0;
}
