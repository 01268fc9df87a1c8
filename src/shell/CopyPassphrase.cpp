// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/CopyPassphrase.h"

#include "app/App.h"
#include "store/CopyKeys.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/StoreMessages.h"

namespace copypassphrase {

// The sequence is: check that the database is a file, open it, read the current key, confirm the
// old passphrase if a key exists, ask for the new passphrase twice, then write the key. Any
// refusal or cancel returns before copykeys::write, so the stored key is only replaced at the end.
void choose(Screen& from) {
    App& app = from.app();
    Dialogs& dialogs = app.dialogs();
    const auto tell = [&dialogs, &from](const QString& text,
                                        Dialogs::Icon icon = Dialogs::Icon::Information) {
        dialogs.inform(&from, text, icon);
    };
    // A database on a server is refused with a warning before anything is opened or asked.
    if (Database::isServerLocation(app.databasePath()))
        return tell(QStringLiteral("Le copie di sicurezza riguardano i database su file: i dati "
                                   "sul server si copiano con gli strumenti del server."),
                    Dialogs::Icon::Warning);
    try {
        const std::shared_ptr<Database> db = Database::open(app.databasePath());
        // If no key is stored, the copies are not yet encrypted; this branch explains what turning
        // encryption on means instead of asking for an old passphrase.
        const std::optional<copycipher::PracticeKey> current = copykeys::read(*db);
        QByteArray old;
        if (current) {
            const std::optional<QString> typed = dialogs.askPassword(
                &from, QStringLiteral("Frase di accesso in uso per le copie di sicurezza:"));
            if (!typed)
                return;
            // The old passphrase is kept as UTF-8 bytes because relock needs it to re-wrap the
            // current key.
            old = typed->toUtf8();
            // A wrong old passphrase ends the flow here, before a new one is asked for.
            if (!copycipher::opens(*current, old))
                return tell(QStringLiteral("La frase di accesso non è quella in uso: nulla è "
                                           "stato cambiato."),
                            Dialogs::Icon::Warning);
        } else {
            tell(QStringLiteral("Da ora ogni copia di sicurezza sarà cifrata: per farla non "
                                "servirà nulla, per ripristinarla servirà la frase di accesso "
                                "che si sceglie ora.\nScriverla su carta e conservarla in un "
                                "luogo sicuro: una frase dimenticata non si può recuperare, e "
                                "senza di essa le copie non si possono aprire."));
        }
        const std::optional<QString> chosen = dialogs.askPassword(
            &from, QStringLiteral("Nuova frase di accesso (almeno %1 caratteri):").arg(kShortest));
        if (!chosen)
            return;
        // size() counts UTF-16 code units of the QString, so the length is checked against
        // kShortest in those units.
        if (chosen->size() < kShortest)
            return tell(QStringLiteral("La frase di accesso deve avere almeno %1 caratteri: nulla "
                                       "è stato cambiato.")
                            .arg(kShortest),
                        Dialogs::Icon::Warning);
        const std::optional<QString> again =
            dialogs.askPassword(&from, QStringLiteral("Ripetere la nuova frase di accesso:"));
        if (!again)
            return;
        if (*again != *chosen)
            return tell(QStringLiteral("Le due frasi non coincidono: nulla è stato cambiato."),
                        Dialogs::Icon::Warning);
        // An existing key is relocked with the old and new passphrases; the first time, a new key
        // is made from the chosen passphrase.
        copykeys::write(*db, current ? copycipher::relock(*current, old, chosen->toUtf8())
                                     : copycipher::makeKey(chosen->toUtf8()));
        tell(current ? QStringLiteral("Frase di accesso cambiata. Le copie fatte finora si aprono "
                                      "ancora con la frase precedente, quelle fatte da ora con la "
                                      "nuova.")
                     : QStringLiteral("Le copie di sicurezza da ora sono cifrate."));
    } catch (const StoreError& error) {
        // A StoreError from opening the database, reading the key or writing it ends up here, with
        // the store's own message appended.
        tell(QStringLiteral("Impossibile cambiare la cifratura delle copie: nulla è stato "
                            "cambiato.\n%1")
                 .arg(storeErrorMessage(error)),
             Dialogs::Icon::Critical);
    }
}

} // namespace copypassphrase
