// One keystroke in the patient search on a large practice: from the typed character to the
// filled result list. Run through scripts/bench (a release build).
#include "PracticeGenerator.h"
#include "QuietDialogs.h"
#include "app/App.h"
#include "common/Clock.h"
#include "registry/frmCerca.h"
#include "shell/FormDB.h"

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const ProgramFolder programFolder(benchPracticeFolder());

    Clock clock;
    QuietDialogs dialogs;
    App app(programFolder, clock, dialogs);
    app.start();
    app.screen<FormDB>().confirm();
    g_search = &app.screen<frmCerca>();
    app.show(*g_search);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.closeAll();
    return 0;
}
