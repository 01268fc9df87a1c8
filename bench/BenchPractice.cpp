/*
 * Gives the benchmarks the large practice's program folder, from CORVELLA_BENCH_FOLDER or a fixed
 * folder under the temporary path. The practice is generated there when its database file is
 * missing.
 */
#include "BenchPractice.h"

#include "PracticeGenerator.h"
#include "store/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

QString benchPracticeFolder() {
    const QString folder = qEnvironmentVariableIsSet("CORVELLA_BENCH_FOLDER")
                               ? qEnvironmentVariable("CORVELLA_BENCH_FOLDER")
                               : QDir::tempPath() + QStringLiteral("/corvella-bench-practice");
    if (!QFileInfo::exists(ProgramFolder(folder).defaultDatabasePath())) {
        std::printf("generating the large practice in %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        generatePractice(folder);
    }
    return folder;
}
