// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --export-csv PRACTICE WHAT FROM TO FILE`: the practice's figures of a period for the
// accountant, as a file Italian spreadsheet programs open directly. Done: written; Failed: not
// written (database, file); WrongUse.
#include "commands/TerminalCommand.h"

#include "common/ItalianFormats.h"
#include "practice/AccountantExport.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <cstdio>

namespace terminal {

// Five values are taken after the option: practice, kind, first date, last date and file.
std::optional<int> exportForAccountant(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--export-csv", 5);
    if (!values)
        return std::nullopt;
    // Each value is parsed only when present, so too few values leave it as nullopt and end in the
    // usage message below rather than in an out-of-range read.
    const auto kind =
        values->size() > 1 ? accountantexport::kindNamed(values->at(1)) : std::nullopt;
    const std::optional<QDate> from =
        values->size() > 2 ? fmt::parseDate(values->at(2)) : std::nullopt;
    const std::optional<QDate> to =
        values->size() > 3 ? fmt::parseDate(values->at(3)) : std::nullopt;
    // Equal dates are accepted, giving a period of a single day; a first date after the last is
    // misuse, as is an unknown kind or a date fmt::parseDate rejects.
    if (values->size() < 5 || !kind || !from || !to || *from > *to)
        return wrongUse("Uso: corvella --export-csv STUDIO COSA DAL AL FILE\n"
                        "COSA è fatture, diario, cassa, totali o schede; DAL e AL sono date "
                        "(gg/mm/aaaa), DAL non dopo AL\n");
    const char* notDone = "Esportazione non eseguita.";
    if (const std::optional<int> refused =
            refusedWithoutOwner(argc, argv, values->at(0), notDone,
                                QStringLiteral("Esportazione per il commercialista")))
        return refused;
    try {
        const std::shared_ptr<Database> db = Database::open(values->at(0));
        QString error;
        // The export gives the number of rows written, or nullopt with the reason left in error,
        // which is then reported as not done.
        const std::optional<int> written =
            accountantexport::write(*db, *kind, *from, *to, values->at(4), &error);
        if (!written)
            return failed(notDone, error);
        // The summary names the file as given, the kind's caption and the rows written.
        std::printf("%s: %s, %d righe.\n", values->at(4).toUtf8().constData(),
                    accountantexport::captionOf(*kind).toUtf8().constData(), *written);
        return Done;
    } catch (const StoreError& error) {
        return failed(notDone, storeErrorMessage(error));
    }
}

} // namespace terminal
