// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --copy-database FROM TO`: moves a practice between a file and a server database.
#include "commands/TerminalCommand.h"

#include "store/DatabaseCopy.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <cstdio>

namespace terminal {

std::optional<int> copyDatabase(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--copy-database", 2);
    if (!values)
        return std::nullopt;
    if (values->size() < 2)
        return wrongUse("Uso: corvella --copy-database ORIGINE DESTINAZIONE\n"
                        "ORIGINE e DESTINAZIONE sono un file di database o un indirizzo "
                        "postgresql://server/database?user=utente\n");
    if (const std::optional<int> refused =
            refusedWithoutOwner(argc, argv, values->at(0),
                                "Copia non eseguita: la destinazione non è stata modificata.",
                                QStringLiteral("Copia dello studio")))
        return refused;
    try {
        for (const databasecopy::TableCount& count :
             databasecopy::copy(values->at(0), values->at(1)))
            std::printf("%s: %lld righe\n", count.table.toUtf8().constData(),
                        static_cast<long long>(count.rows));
        std::printf("Copia completata: righe e totali verificati.\n");
        return Done;
    } catch (const StoreError& error) {
        return failed("Copia non eseguita: la destinazione non è stata modificata.",
                      storeErrorMessage(error));
    }
}

} // namespace terminal
