// One keystroke in the patient search on a large practice: from the typed character to the
// filled result list. Run through scripts/bench (a release build).
#include "PracticeGenerator.h"
#include "QuietDialogs.h"
#include "app/App.h"
#include "common/Clock.h"
#include "common/QuotedLineFile.h"
#include "registry/frmCerca.h"
#include "shell/FormDB.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>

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
    const QString folder = qEnvironmentVariableIsSet("CORVELLA_BENCH_FOLDER")
                               ? qEnvironmentVariable("CORVELLA_BENCH_FOLDER")
                               : QDir::tempPath() + QStringLiteral("/corvella-bench-practice");
    const ProgramFolder programFolder(folder);
    if (!QFileInfo::exists(programFolder.defaultDatabasePath())) {
        std::printf("generating the large practice in %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        generatePractice(folder);
    }
    quotedfile::write(programFolder.locdbPath(), {programFolder.defaultDatabasePath()});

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
