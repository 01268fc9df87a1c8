// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --export-730 PRACTICE FROM TO FILE [--skip-invalid]`: the health-expense file of a
// period. Done: written; Failed: not written (settings, certificate, database, file); WrongUse;
// Listed: invoices that cannot be sent, listed, and nothing written.
#include "commands/TerminalCommand.h"

#include "common/ItalianFormats.h"
#include "practice/HealthExpenseExport.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <cstdio>

namespace terminal {

// Four values are taken after the option: practice, first date, last date and file.
std::optional<int> exportHealthExpenses(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--export-730", 4);
    if (!values)
        return std::nullopt;
    // Dates are parsed only when present, so missing values fall into the usage message instead of
    // being read past the list.
    const std::optional<QDate> from =
        values->size() > 1 ? fmt::parseDate(values->at(1)) : std::nullopt;
    const std::optional<QDate> to =
        values->size() > 2 ? fmt::parseDate(values->at(2)) : std::nullopt;
    if (values->size() < 4 || !from || !to || *from > *to)
        return wrongUse("Uso: corvella --export-730 STUDIO DAL AL FILE [--skip-invalid]\n"
                        "DAL e AL sono date (gg/mm/aaaa), DAL non dopo AL\n");
    // The option is looked for among all the arguments, so it may come before or after the values.
    const bool skipInvalid = asksFor(argc, argv, {"--skip-invalid"});
    const QString location = values->at(0);
    const QString file = values->at(3);
    const char* notDone = "Esportazione non eseguita.";
    if (const std::optional<int> refused = refusedWithoutOwner(
            argc, argv, location, notDone, QStringLiteral("Esportazione delle spese sanitarie")))
        return refused;
    try {
        const std::shared_ptr<Database> db = Database::open(location);
        // The plan is prepared from the database before any file is touched; blocking problems
        // stop the export with all of them reported, one per line.
        const healthexpense::Plan plan = healthexpense::prepare(*db, *from, *to);
        if (!plan.blocking.isEmpty())
            return failed(notDone, plan.blocking.join(u'\n'));
        const QStringList excluded = healthexpense::describe(plan.excluded);
        // Invoices that cannot be sent are always listed on the standard error; without
        // --skip-invalid the command stops here with Listed and writes no file.
        if (!excluded.isEmpty()) {
            std::fprintf(stderr, "Fatture che non si possono inviare così come sono:\n");
            for (const QString& line : excluded)
                std::fprintf(stderr, "  %s\n", line.toUtf8().constData());
            if (!skipInvalid) {
                std::fprintf(stderr, "Nessun file scritto (--skip-invalid scrive le altre).\n");
                return Listed;
            }
        }
        // The count returned by the export is what the summary reports as the spending documents
        // written.
        const int written = healthexpense::exportTo(plan, file);
        std::printf("%s: %d documenti di spesa scritti.\n", file.toUtf8().constData(), written);
        return Done;
    } catch (const healthexpense::ExportError& error) {
        return failed(notDone, error.message);
    } catch (const StoreError& error) {
        return failed(notDone, storeErrorMessage(error));
    }
}

} // namespace terminal
