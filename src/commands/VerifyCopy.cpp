// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --verify-copy COPY [--passphrase-file FILE]`: checks a safety copy without restoring
// it.
#include "commands/TerminalCommand.h"

#include "store/CopyCipher.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <QTemporaryDir>
#include <cstdio>

namespace terminal {

namespace {

const char* const kUsage =
    "Uso: corvella --verify-copy COPIA [--passphrase-file FILE]\n"
    "Controlla una copia di sicurezza senza ripristinarla. Una copia cifrata si controlla per "
    "intero con la sua frase di accesso (chiesta al terminale, o letta dalla prima riga di FILE); "
    "senza, se ne controlla solo la struttura.\n";

} // namespace

// A readable copy takes one of three paths: an unencrypted one is checked directly, an encrypted
// one without a passphrase has only its structure checked, and with a passphrase it is decrypted
// to a scratch file and checked whole.
std::optional<int> verifyCopy(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--verify-copy", 1);
    if (!values)
        return std::nullopt;
    // The option stands last on the line, with no copy after it.
    if (values->isEmpty())
        return wrongUse(kUsage);
    const QString copy = values->at(0);
    const char* const notGood = "La copia non è integra.";
    try {
        if (!copycipher::isEncrypted(copy)) {
            Database::checkCopy(copy);
            std::printf("Copia integra.\n");
            return Done;
        }
        bool unreadable = false;
        const std::optional<QByteArray> secret = passphraseOf(
            argc, argv,
            QStringLiteral(
                "Frase di accesso della copia (Invio per controllarne solo la struttura): "),
            &unreadable);
        // A --passphrase-file with no value, or one that cannot be opened, is answered with the
        // usage, not with a failure.
        if (unreadable)
            return wrongUse(kUsage);
        if (!secret) {
            copycipher::verify(copy, std::nullopt);
            std::printf("Struttura della copia integra (senza la frase di accesso il contenuto "
                        "non è stato controllato).\n");
            return Done;
        }
        // The decrypted database goes to an owner-only scratch folder, removed on every way out.
        const QTemporaryDir scratch;
        // Without a scratch folder the check has not run at all, so the heading differs from that
        // of a copy found bad.
        if (!scratch.isValid())
            return failed("Controllo non eseguito.",
                          QStringLiteral("impossibile creare una cartella temporanea"));
        const QString plain = scratch.filePath(QStringLiteral("copia.mdb"));
        copycipher::decrypt(copy, plain, *secret);
        Database::checkCopy(plain);
        std::printf("Copia integra: decifrata e controllata per intero.\n");
        return Done;
    } catch (const copycipher::CopyError& error) {
        return failed(notGood, error.message());
    } catch (const StoreError& error) {
        return failed(notGood, storeErrorMessage(error));
    }
}

} // namespace terminal
