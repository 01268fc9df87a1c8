// SPDX-License-Identifier: GPL-3.0-or-later

#include "PracticeGenerator.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace {

// `--describe DIR`: the bench practice in DIR (generated first when it holds none), as rows and
// bytes, so a run can tell whether the benchmarks changed it.
int describe(const QString& folder) {
    // benchPractice() is pointed at the given folder through the environment, so the report is
    // about that folder.
    qputenv("CORVELLA_BENCH_FOLDER", folder.toLocal8Bit());
    const BenchPractice practice = benchPractice();
    qint64 cards = 0, rows = 0;
    {
        auto db = Database::open(ProgramFolder(practice.folder).defaultDatabasePath());
        cards = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Pazienti")).toLongLong();
        rows = db->scalar(QStringLiteral("SELECT COUNT(*) FROM Fatti")).toLongLong();
    }
    qint64 bytes = 0, files = 0;
    // Hidden files and subfolders are included, so every file in the practice counts toward the
    // totals.
    QDirIterator it(practice.folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        bytes += QFileInfo(it.next()).size();
        ++files;
    }
    std::printf("bench practice %s: %lld cards, %lld ledger rows; %lld files, %lld bytes\n",
                qPrintable(practice.folder), cards, rows, files, bytes);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--describe") == 0)
        return describe(QString::fromLocal8Bit(argv[2]));
    // --tiny is recognised only as the first of exactly two arguments. Otherwise the sole argument
    // must be DIR; anything else prints the usage and exits with code 2.
    const bool tiny = argc == 3 && std::strcmp(argv[1], "--tiny") == 0;
    if (argc != 2 && !tiny) {
        std::fprintf(stderr, "usage: corvella_generate [--tiny] DIR\n"
                             "       corvella_generate --describe DIR\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    // DIR is the last argument in both accepted forms.
    generatePractice(QString::fromLocal8Bit(argv[argc - 1]),
                     tiny ? PracticeSize::tiny() : PracticeSize{});
    // elapsed() is in milliseconds, so 12,345 prints as 12.3 s.
    std::printf("practice generated in %s (%.1f s)\n", argv[argc - 1], timer.elapsed() / 1000.0);
    return 0;
}
