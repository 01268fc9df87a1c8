// SPDX-License-Identifier: GPL-3.0-or-later

// Crash safety of the record store, measured: a writer in a child process runs card and ledger
// transactions until it is killed with SIGKILL at a random moment; then the database must pass
// the engine's integrity check, hold every transaction whose commit returned whole, and hold the
// one that was committing (if any) whole or not at all. Repeated for the given number of kills on
// the same database.
//
//   corvella_crashtest [--kills N] [--seed S] [--max-delay-ms MS] [--keep]
//   corvella_crashtest --writer DATABASE JOURNAL SEED FIRST_TX   (the child's side)
#include "Journal.h"
#include "StoreState.h"
#include "Workload.h"
#include "store/Database.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Options {
    int kills = 100;
    quint64 seed = 0;
    int maxDelayMs = 1000;
    bool keep = false;
};

struct Figures {
    qint64 committed = 0; // transactions whose commit returned
    qint64 changes = 0;   // card and row writes and deletions among them
    QMap<QString, int> byKind;
    // Kills while a transaction was committing (its changes journaled, its commit not yet
    // confirmed): found whole, or found absent.
    int committingWhole = 0;
    int committingAbsent = 0;
    // Kills while no journaled transaction was open: opening the database, or writing rows not
    // yet journaled (they must be gone).
    int outside = 0;
    int beforeFirstCommit = 0; // kills before the run's first commit returned
};

pid_t startWriter(const QString& database, const QString& journal, quint64 seed, qint64 firstTx) {
    const QByteArray args[] = {"--writer", QFile::encodeName(database), QFile::encodeName(journal),
                               QByteArray::number(seed), QByteArray::number(firstTx)};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The writer never outlives the checker.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        char* argv[] = {const_cast<char*>("corvella_crashtest"),
                        const_cast<char*>(args[0].constData()),
                        const_cast<char*>(args[1].constData()),
                        const_cast<char*>(args[2].constData()),
                        const_cast<char*>(args[3].constData()),
                        const_cast<char*>(args[4].constData()),
                        nullptr};
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    return pid;
}

// The checks after one kill; returns the failure, or nothing when the database is sound. Moves
// `expected` on to what the database now holds.
QString check(const QString& path, const QList<JournalEntry>& journal, StoreState& expected,
              Figures& figures) {
    try {
        {
            const std::shared_ptr<Database> db = Database::open(path);
            const QString integrity =
                db->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
            if (integrity != u"ok")
                return QStringLiteral("integrity check: %1").arg(integrity);
        }
        const StoreState actual = StoreState::read(path);
        const JournalEntry* inFlight = nullptr;
        for (const JournalEntry& entry : journal) {
            if (!entry.committed) {
                if (&entry != &journal.last())
                    return QStringLiteral("journal: transaction %1 never committed").arg(entry.tx);
                inFlight = &entry;
                break;
            }
            expected.apply(entry.changes);
            ++figures.byKind[entry.kind];
            ++figures.committed;
            figures.changes += entry.changes.size();
        }
        if (journal.isEmpty() || (journal.size() == 1 && inFlight))
            ++figures.beforeFirstCommit;
        if (actual == expected) {
            ++(inFlight ? figures.committingAbsent : figures.outside);
            return {};
        }
        if (inFlight) {
            StoreState whole = expected;
            whole.apply(inFlight->changes);
            if (actual == whole) {
                expected = whole;
                ++figures.committingWhole;
                return {};
            }
        }
        QStringList report{inFlight
                               ? QStringLiteral("transaction %1 was committing").arg(inFlight->tx)
                               : QStringLiteral("no transaction was committing")};
        report << expected.differences(actual);
        return report.join(QStringLiteral("\n  "));
    } catch (const StoreError& error) {
        return QStringLiteral("store error: %1 (%2)").arg(error.what(), error.detail());
    }
}

int runChecker(const Options& options) {
    QTemporaryDir dir;
    dir.setAutoRemove(!options.keep);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Corvella.mdb"));
    Database::create(path, QDate(2026, 3, 5));
    StoreState expected = StoreState::read(path);
    std::printf("crash test: %d kills, seed %llu, delays up to %d ms, database %s\n", options.kills,
                static_cast<unsigned long long>(options.seed), options.maxDelayMs,
                qPrintable(path));

    QRandomGenerator64 random(options.seed);
    Figures figures;
    qint64 nextTx = 1;
    QElapsedTimer clock;
    clock.start();
    for (int kill = 1; kill <= options.kills; ++kill) {
        const QString journalPath =
            QDir(dir.path()).filePath(QStringLiteral("journal-%1").arg(kill));
        const pid_t writer = startWriter(path, journalPath, random.generate64(), nextTx);
        if (writer < 0) {
            std::perror("fork");
            return 2;
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(random.bounded(options.maxDelayMs + 1)));
        int status = 0;
        if (waitpid(writer, &status, WNOHANG) == writer) {
            std::fprintf(stderr,
                         "kill %d: the writer ended by itself (status %d); files kept in %s\n",
                         kill, status, qPrintable(dir.path()));
            dir.setAutoRemove(false);
            return 1;
        }
        ::kill(writer, SIGKILL);
        waitpid(writer, &status, 0);

        const QList<JournalEntry> journal = readJournal(journalPath);
        const QString failure = check(path, journal, expected, figures);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "kill %d: %s\nfiles kept in %s\n", kill, qPrintable(failure),
                         qPrintable(dir.path()));
            dir.setAutoRemove(false);
            return 1;
        }
        if (!journal.isEmpty())
            nextTx = journal.last().tx + 1;
        QFile::remove(journalPath);
    }
    std::printf("crash test passed: %d kills in %.1f s; %lld transactions committed (%lld card and "
                "ledger changes), every one found whole\n",
                options.kills, clock.elapsed() / 1000.0, static_cast<long long>(figures.committed),
                static_cast<long long>(figures.changes));
    std::printf("  kills while a transaction was committing: %d (%d found whole, %d found absent, "
                "none half); while no journaled transaction was open: %d; before the first commit "
                "of the run: %d\n",
                figures.committingWhole + figures.committingAbsent, figures.committingWhole,
                figures.committingAbsent, figures.outside, figures.beforeFirstCommit);
    QStringList kinds;
    for (auto it = figures.byKind.cbegin(); it != figures.byKind.cend(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    std::printf("  committed: %s\n", qPrintable(kinds.join(QStringLiteral(", "))));
    std::printf("  final database: %lld cards, %lld ledger rows\n",
                static_cast<long long>(expected.cards.size()),
                static_cast<long long>(expected.rows.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--writer") == 0)
        return runWorkload(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]),
                           QByteArray(argv[4]).toULongLong(), QByteArray(argv[5]).toLongLong());

    Options options;
    options.seed = QRandomGenerator::system()->generate64();
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--kills" && hasValue)
            options.kills = QByteArray(argv[++i]).toInt();
        else if (arg == "--seed" && hasValue)
            options.seed = QByteArray(argv[++i]).toULongLong();
        else if (arg == "--max-delay-ms" && hasValue)
            options.maxDelayMs = QByteArray(argv[++i]).toInt();
        else if (arg == "--keep")
            options.keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--kills N] [--seed S] [--max-delay-ms MS] [--keep]\n",
                         argv[0]);
            return 2;
        }
    }
    return runChecker(options);
}
