// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --verify-log PRACTICE`: walks the access log's chain of hashes and prints how many
// rows it holds and the first one that does not follow. Done: intact; Failed: broken (or the log
// cannot be read); WrongUse.
#include "commands/TerminalCommand.h"

#include "practice/AccessLog.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <cstdio>

namespace terminal {

std::optional<int> verifyLog(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--verify-log", 1);
    if (!values)
        return std::nullopt;
    if (values->isEmpty())
        return wrongUse("Uso: corvella --verify-log STUDIO\n"
                        "STUDIO è un file di database o un indirizzo "
                        "postgresql://server/database?user=utente\n");
    try {
        const accesslog::Verification result = accesslog::verify(*Database::open(values->at(0)));
        std::printf("Registro degli accessi: %lld righe.\n", static_cast<long long>(result.rows));
        if (result.brokenAt) {
            std::printf("La catena delle impronte si interrompe alla riga %lld: il registro è "
                        "stato alterato da quella riga in poi.\n",
                        static_cast<long long>(*result.brokenAt));
            return Failed;
        }
        if (result.endMissing) {
            std::printf("La catena delle impronte è integra ma non arriva all'ultima riga "
                        "registrata: le ultime righe del registro sono state tolte.\n");
            return Failed;
        }
        std::printf("La catena delle impronte è integra.\n");
        return Done;
    } catch (const StoreError& error) {
        return failed("Verifica non eseguita.", storeErrorMessage(error));
    }
}

} // namespace terminal
