// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --restore COPY PRACTICE [--passphrase-file FILE]`: puts a safety copy back in place
// of a practice's data.
#include "commands/TerminalCommand.h"

#include "common/Clock.h"
#include "store/Backups.h"
#include "store/CopyCipher.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace terminal {

namespace {

// The usage, printed both for too few values and for a passphrase that cannot be read.
const char* const kUsage =
    "Uso: corvella --restore COPIA STUDIO [--passphrase-file FILE]\n"
    "Rimette i dati di una copia di sicurezza al posto di quelli dello studio (il file del "
    "database). La frase di accesso di una copia cifrata si chiede al terminale, o si legge "
    "dalla prima riga di FILE. Lo studio com'era resta in una copia accanto al suo file.\n";

const char* const kNotDone = "Ripristino non eseguito: lo studio non è stato modificato.";

} // namespace

std::optional<int> restoreCopy(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--restore", 2);
    if (!values)
        return std::nullopt;
    if (values->size() < 2)
        return wrongUse(kUsage);
    const QString copy = values->at(0);
    const QString practice = values->at(1);
    // Only practices kept in a file can be restored here; a server location is refused before
    // anything else is done.
    if (Database::isServerLocation(practice))
        return failed(kNotDone, QStringLiteral("Il ripristino da terminale riguarda gli studi su "
                                               "file; i dati sul server si ripristinano con gli "
                                               "strumenti del server."));
    if (const std::optional<int> refused = refusedWithoutOwner(
            argc, argv, practice, kNotDone, QStringLiteral("Ripristino di una copia di sicurezza")))
        return refused;
    // Stays empty for a copy that is not encrypted.
    QByteArray passphrase;
    if (copycipher::isEncrypted(copy)) {
        bool unreadable = false;
        // The passphrase is read only for an encrypted copy: typed at the terminal, or taken from
        // --passphrase-file when given.
        const std::optional<QByteArray> typed =
            passphraseOf(argc, argv, QStringLiteral("Frase di accesso della copia: "), &unreadable);
        // A passphrase that cannot be read is treated as wrong use and answered with the usage.
        if (unreadable)
            return wrongUse(kUsage);
        if (!typed)
            return failed(kNotDone, QStringLiteral("La copia è cifrata: serve la sua frase di "
                                                   "accesso (al terminale o con "
                                                   "--passphrase-file FILE)."));
        passphrase = *typed;
    }
    // Declared outside the try so the catch blocks can remove the copy of the data as they were;
    // it is still empty if opening the practice throws.
    QString before;
    try {
        const std::shared_ptr<Database> db = Database::open(practice);
        // The data as they are stay at hand, beside the practice, as the clean-up keeps its copy.
        before = Backups::copyPath(practice, Clock().now());
        // The practice is copied before the restore begins, so the restore always has its data as
        // they were beside it.
        db->backupTo(before);
        Backups::restoreInto(*db, copy, passphrase);
    } catch (const copycipher::CopyError& error) {
        QFile::remove(before);
        return failed(kNotDone, error.message());
    } catch (const StoreError& error) {
        QFile::remove(before);
        return failed(kNotDone, storeErrorMessage(error));
    }
    // On success the copy is kept, and its path is printed with the platform's separators so the
    // user can find it.
    std::printf("Copia ripristinata. I dati dello studio com'erano sono nella copia %s.\n",
                QDir::toNativeSeparators(before).toUtf8().constData());
    return Done;
}

} // namespace terminal
