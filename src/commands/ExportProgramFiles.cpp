// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --export-files PRACTICE DIR`: the appointment book, the patients' lists and the price
// list as the program folder's files of old. Done: all written; Failed: something not written
// (each named); WrongUse.
#include "commands/TerminalCommand.h"

#include "practice/ProgramFiles.h"
#include "store/Database.h"
#include "store/ProgramFolder.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace terminal {

// Two values are taken after the option: the practice and the folder.
std::optional<int> exportProgramFiles(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--export-files", 2);
    if (!values)
        return std::nullopt;
    if (values->size() < 2)
        return wrongUse("Uso: corvella --export-files STUDIO CARTELLA\n"
                        "STUDIO è un file di database o un indirizzo "
                        "postgresql://server/database?user=utente\n");
    const ProgramFolder folder(values->at(1));
    // The folder's path with the platform's separators, in UTF-8, names it in every message below.
    const QByteArray where = QDir::toNativeSeparators(folder.path()).toUtf8();
    if (const std::optional<int> refused =
            refusedWithoutOwner(argc, argv, values->at(0), "Esportazione non eseguita.",
                                QStringLiteral("Esportazione dei file del programma")))
        return refused;
    try {
        // The database is opened before the folder is made, so a practice that cannot be opened
        // fails without creating the folder.
        const std::shared_ptr<Database> db = Database::open(values->at(0));
        // The second check also refuses a path that is there but is not a folder.
        if (!folder.ensureExists() || !QFileInfo(folder.path()).isDir()) {
            std::fprintf(stderr, "Esportazione non eseguita: impossibile creare la cartella %s.\n",
                         where.constData());
            return Failed;
        }
        const programfiles::ExportReport report = programfiles::exportTo(*db, folder);
        // The counts are printed even when some files failed, so the user sees what was written
        // before the list of what was not.
        std::printf("%s: scritti %d giorni dell'agenda (Agd), %d elenchi dei pazienti (Prv), "
                    "%d righe del tariffario (Tariffario).\n",
                    where.constData(), report.days, report.lists, report.priceLines);
        if (report.problems.isEmpty())
            return Done;
        // Each failed file is named with its reason, and any failure makes the whole command
        // Failed.
        std::fprintf(stderr, "Non scritti:\n");
        for (const programfiles::Problem& problem : report.problems)
            std::fprintf(stderr, "  %s: %s\n",
                         QDir::toNativeSeparators(problem.file).toUtf8().constData(),
                         problem.reason.toUtf8().constData());
        return Failed;
    } catch (const StoreError& error) {
        return failed("Esportazione non eseguita.", storeErrorMessage(error));
    }
}

} // namespace terminal
