// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CopyKeys.h"

#include "store/Connection.h"
#include "store/CopySettings.h"
#include "store/Database.h"

namespace copykeys {

// The lower-case column name matches how the column lists are compared elsewhere; this one column
// added by the same upgrade step as the other five stands for all of them.
std::optional<copycipher::PracticeKey> read(Database& db) {
    // A practice of a version before encrypted copies (the copy made before it is brought up to
    // date) has none.
    if (!db.connection()
             .columnsOf(QStringLiteral("Setup"))
             .contains(QStringLiteral("copiechiavepubblica")))
        return std::nullopt;
    // ORDER BY ID LIMIT 1 picks the same row settingsRow returns, the one with the smallest ID.
    Statement st(db, QStringLiteral("SELECT CopieIdStudio, CopieChiavePubblica, CopieSale, "
                                    "CopieCostoOps, CopieCostoMemoria, CopieChiaveSegreta "
                                    "FROM Setup ORDER BY ID LIMIT 1"));
    // An empty public key means the practice has no key, matching PracticeKey::isSet.
    if (!st.step() || st.text(1).isEmpty())
        return std::nullopt;
    copycipher::PracticeKey key;
    // Each byte field is kept as Base64 text, the same way write stores it.
    key.practiceId = QByteArray::fromBase64(st.text(0).toLatin1());
    key.publicKey = QByteArray::fromBase64(st.text(1).toLatin1());
    key.salt = QByteArray::fromBase64(st.text(2).toLatin1());
    // The limits are kept as signed 64-bit integers and cast back to unsigned.
    key.opsLimit = quint64(st.int64(3));
    key.memLimit = quint64(st.int64(4));
    key.lockedSecretKey = QByteArray::fromBase64(st.text(5).toLatin1());
    return key;
}

void write(Database& db, const copycipher::PracticeKey& key) {
    // The transaction makes any creation of the settings row by settingsRow and the update one
    // write.
    Transaction tx(db);
    const qint64 row = copysettings::settingsRow(db);
    db.exec(QStringLiteral("UPDATE Setup SET CopieIdStudio = ?, CopieChiavePubblica = ?, "
                           "CopieSale = ?, CopieCostoOps = ?, CopieCostoMemoria = ?, "
                           "CopieChiaveSegreta = ? WHERE ID = ?"),
            {QString::fromLatin1(key.practiceId.toBase64()),
             QString::fromLatin1(key.publicKey.toBase64()),
             QString::fromLatin1(key.salt.toBase64()), qint64(key.opsLimit), qint64(key.memLimit),
             QString::fromLatin1(key.lockedSecretKey.toBase64()), row});
    tx.commit();
}

} // namespace copykeys
