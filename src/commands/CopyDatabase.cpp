// SPDX-License-Identifier: GPL-3.0-or-later

// `corvella --copy-database FROM TO [--encrypt]`: moves a practice between a file and a server
// database, or copies it into a file encrypted as its safety copies are.
#include "commands/TerminalCommand.h"

#include "store/CopyCipher.h"
#include "store/CopyKeys.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace terminal {

namespace {

// The rows copied, table by table.
void report(const QList<databasecopy::TableCount>& counts) {
    // The rows are cast to long long so they match %lld whatever integer type the count uses.
    for (const databasecopy::TableCount& count : counts)
        std::printf("%s: %lld righe\n", count.table.toUtf8().constData(),
                    static_cast<long long>(count.rows));
    // Printed only after every table's count, as the last line of a copy that returned without
    // throwing.
    std::printf("Copia completata: righe e totali verificati.\n");
}

const char* const kNotDone = "Copia non eseguita: la destinazione non è stata modificata.";

// The copy encrypted to the source practice's key: made into a scratch folder beside the target,
// then encrypted into the target, which is written whole or not at all.
int copyEncrypted(const QString& from, const QString& to) {
    // Refused before anything is opened, since an encrypted copy is a single file.
    if (Database::isServerLocation(to))
        return failed(kNotDone, QStringLiteral("--encrypt scrive un file: la destinazione non può "
                                               "essere un database su server."));
    // QFileInfo::exists follows symbolic links, so a link pointing nowhere reads as absent;
    // isSymLink refuses it too, so no existing name at the target is ever overwritten or followed.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return failed(kNotDone, QStringLiteral("Il file %1 esiste già.").arg(to));
    try {
        // The key comes from the source practice; the opened database is used only for this read
        // and is released at the end of the statement.
        const std::optional<copycipher::PracticeKey> key = copykeys::read(*Database::open(from));
        // A source without a key has no encryption set, and nothing is copied.
        if (!key)
            return failed(kNotDone,
                          QStringLiteral("Lo studio di origine non cifra le sue copie: impostare "
                                         "prima la frase di accesso (Impostazioni generali, File, "
                                         "\"Cifra le copie di sicurezza...\")."));
        // The scratch folder is made in the target's own folder, its name completed from the
        // XXXXXX template; QTemporaryDir removes it, plain copy included, when it goes out of
        // scope on every return below.
        const QTemporaryDir scratch(QFileInfo(to).absolutePath() +
                                    QStringLiteral("/.Corvella-XXXXXX"));
        if (!scratch.isValid())
            return failed(kNotDone,
                          QStringLiteral("Impossibile scrivere nella cartella di %1.").arg(to));
        // The plain copy is made first as a database file, then encrypted into the target; a
        // failure in either step ends in the catch blocks before the success line is printed.
        const QString plain = scratch.filePath(QStringLiteral("copia.mdb"));
        report(databasecopy::copy(from, plain));
        copycipher::encrypt(plain, to, *key);
    } catch (const StoreError& error) {
        return failed(kNotDone, storeErrorMessage(error));
    } catch (const copycipher::CopyError& error) {
        return failed(kNotDone, error.message());
    }
    std::printf("Copia cifrata con la chiave dello studio di origine.\n");
    return Done;
}

} // namespace

// A nullopt from valuesOf is passed on as this function's own result, apart from every exit code;
// two values are taken after the option, the source and the target.
std::optional<int> copyDatabase(int argc, char* argv[]) {
    const std::optional<QStringList> values = valuesOf(argc, argv, "--copy-database", 2);
    if (!values)
        return std::nullopt;
    if (values->size() < 2)
        return wrongUse("Uso: corvella --copy-database ORIGINE DESTINAZIONE [--encrypt]\n"
                        "ORIGINE e DESTINAZIONE sono un file di database o un indirizzo "
                        "postgresql://server/database?user=utente; con --encrypt DESTINAZIONE "
                        "è un file cifrato con la chiave delle copie di sicurezza dello studio "
                        "di origine\n");
    // The owner check is made on the source practice, before either kind of copy starts.
    if (const std::optional<int> refused = refusedWithoutOwner(
            argc, argv, values->at(0), kNotDone, QStringLiteral("Copia dello studio")))
        return refused;
    // "--encrypt" may stand anywhere in the arguments; with it the copy goes through copyEncrypted
    // and its own error handling instead of the plain copy below.
    if (asksFor(argc, argv, {"--encrypt"}))
        return copyEncrypted(values->at(0), values->at(1));
    try {
        report(databasecopy::copy(values->at(0), values->at(1)));
        return Done;
    } catch (const StoreError& error) {
        return failed(kNotDone, storeErrorMessage(error));
    }
}

} // namespace terminal
