// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --import-patients PRACTICE FILE [--dry-run]`: patients from another program's
// spreadsheet saved as CSV, each column taken into the card's box its heading names. Done: the
// rows judged (and, without --dry-run, the new cards stored); Failed: the file cannot be read or
// the import failed, nothing stored; WrongUse.
#include "commands/TerminalCommand.h"

#include "common/Clock.h"
#include "practice/PatientImport.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace terminal {

namespace {

void print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
}

// The pictures of the rows a new card keeps are drawn with fonts, which need the application
// object; a terminal has no display, so it is made on the offscreen platform.
std::unique_ptr<QGuiApplication> applicationForPictures() {
    if (QCoreApplication::instance())
        return nullptr;
    static int argc = 3;
    static char name[] = "corvella", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

std::optional<int> importPatients(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--import-patients", 2);
    if (!values)
        return std::nullopt;
    if (values->size() < 2 || values->at(1).startsWith(QLatin1String("--")))
        return wrongUse("Uso: corvella --import-patients STUDIO FILE [--dry-run]\n"
                        "STUDIO è un file di database o un indirizzo "
                        "postgresql://server/database?user=utente; FILE un foglio di calcolo "
                        "salvato come CSV\n");
    const bool dryRun = asksFor(argc, argv, {"--dry-run"});
    const char* notDone = "Importazione non eseguita: nulla è stato memorizzato.";
    if (const std::optional<int> refused = refusedWithoutOwner(
            argc, argv, values->at(0), notDone, QStringLiteral("Importazione dei pazienti")))
        return refused;
    const csv::ReadResult read = csv::readFile(values->at(1));
    if (!read.table)
        return failed(notDone, read.problem);
    const csv::Table& table = *read.table;
    print(QStringLiteral("%1: %2 righe, separate da %3, %4.")
              .arg(values->at(1))
              .arg(table.rows.size())
              .arg(csv::separatorName(table.separator), csv::encodingName(table.encoding)));
    const QList<patientimport::Field> mapping = patientimport::guessMapping(table.header);
    for (qsizetype c = 0; c < table.header.size(); ++c)
        print(QStringLiteral("  colonna %1 \"%2\": %3")
                  .arg(c + 1)
                  .arg(table.header[c], patientimport::caption(mapping[c])));
    try {
        const std::shared_ptr<Database> db = Database::open(values->at(0));
        const std::unique_ptr<QGuiApplication> application =
            dryRun ? nullptr : applicationForPictures();
        const patientimport::Plan plan =
            dryRun ? patientimport::plan(*db, table, mapping)
                   : patientimport::run(*db, table, mapping, Clock().today());
        if (!plan.problem.isEmpty())
            return failed(notDone, plan.problem);
        for (const QString& line : plan.details())
            print(QStringLiteral("  ") + line);
        print(dryRun ? plan.dryRunSummary() + QStringLiteral(" (prova: nulla è memorizzato).")
                     : plan.summary() + '.');
        return Done;
    } catch (const StoreError& error) {
        return failed(notDone, storeErrorMessage(error));
    }
}

} // namespace terminal
