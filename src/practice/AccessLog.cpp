// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/AccessLog.h"

#include "store/Database.h"
#include "store/Schema.h"

#include <initializer_list>
#include <openssl/evp.h>

namespace accesslog {

namespace {

// Used only to look up the table's schema for `reserveId`; the SQL strings below spell the name
// out.
const QString kLog = QStringLiteral("RegistroAccessi");
// UTC with milliseconds, "2026-03-05T09:30:00.000Z": the text sorts as time does.
QString momentText(const QDateTime& when) {
    // Converting to UTC first makes every stored moment end in "Z". Text written by workstations
    // at different offsets therefore compares in a single order.
    return when.toUTC().toString(Qt::ISODateWithMs);
}

// The SHA-256 of the fields, each as its length and its bytes (so no two different rows read as
// the same text), as lower-case hex.
QByteArray digestOf(std::initializer_list<QByteArrayView> fields) {
    // The framing keeps field boundaries distinct: fields "ab","c" become "2:ab;1:c;", while
    // "a","bc" become "1:a;2:bc;". The two texts differ, so their digests differ.
    QByteArray content;
    for (QByteArrayView field : fields) {
        content.append(QByteArray::number(field.size())).append(':').append(field).append(';');
    }
    // EVP_MAX_MD_SIZE fits any digest. After the call, `size` holds 32 for SHA-256.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // On failure the throw leaves `append` before anything is inserted, with its transaction not
    // committed.
    if (EVP_Digest(content.constData(), static_cast<size_t>(content.size()), digest, &size,
                   EVP_sha256(), nullptr) != 1)
        throw StoreError(StoreErrorCode::SetupFailed,
                         QStringLiteral("Impossibile calcolare l'impronta del registro."));
    // `toHex` gives lower-case text, 64 characters for the 32 bytes.
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(size)).toHex();
}

QString valueText(const QVariant& value) {
    // Invalid and null values both show as "(vuoto)" in a change's detail.
    return value.isValid() && !value.isNull() ? value.toString() : QStringLiteral("(vuoto)");
}

QString patientText(const QVariant& patient) {
    // A null patient is hashed as empty text. This matches `append`, which passes an empty string
    // when `entry.patient` is unset.
    return patient.isValid() && !patient.isNull() ? patient.toString() : QString();
}

} // namespace

QString rowHash(const QString& previous, qint64 id, const QString& moment, const QString& user,
                const QString& workstation, const QString& patient, const QString& event,
                const QString& detail) {
    // The field order is the chain's format, and `verify` hashes the stored columns in this same
    // order. Hex is plain ASCII, so Latin-1 decoding is exact.
    return QString::fromLatin1(
        digestOf({previous.toUtf8(), QByteArray::number(id), moment.toUtf8(), user.toUtf8(),
                  workstation.toUtf8(), patient.toUtf8(), event.toUtf8(), detail.toUtf8()}));
}

void append(Database& db, const Entry& entry) {
    Transaction tx(db);
    // The last hash's table, which the workstations may write (the log they may only add to).
    db.lockForBulkWrite({QStringLiteral("RegistroFine")});
    // On an empty log the scalar is null and the text is empty. The first row therefore chains
    // from empty text, just as `verify` starts from an empty `previous`.
    const QString previous =
        db.scalar(QStringLiteral("SELECT Impronta FROM RegistroAccessi ORDER BY ID DESC LIMIT 1"))
            .toString();
    // The ID is reserved before hashing because it is one of the hashed fields.
    const qint64 id = db.reserveId(*schema::table(kLog));
    const QString moment = momentText(entry.when);
    // Decimal text, the same form `patientText` yields when `verify` reads the column back.
    const QString patient = entry.patient ? QString::number(*entry.patient) : QString();
    const QString hash = rowHash(previous, id, moment, entry.user, entry.workstation, patient,
                                 entry.event, entry.detail);
    db.exec(QStringLiteral("INSERT INTO RegistroAccessi (ID, Momento, Utente, Postazione, "
                           "IDPaziente, Evento, Dettaglio, Impronta) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, moment, entry.user, entry.workstation,
             entry.patient ? QVariant(*entry.patient) : QVariant(), entry.event, entry.detail,
             hash});
    db.exec(QStringLiteral("UPDATE RegistroFine SET Impronta = ?"), {hash});
    // RegistroFine keeps a single row. The insert of row 1 happens only when the update touched
    // nothing, that is, when the table is still empty.
    if (db.changes() == 0)
        db.exec(QStringLiteral("INSERT INTO RegistroFine (ID, Impronta) VALUES (1, ?)"), {hash});
    tx.commit();
}

// These strings must match the stored Evento text exactly, because `rows` filters with `Evento =
// ?`.
QStringList eventKinds() {
    return {QStringLiteral("Accesso"),
            QStringLiteral("Accesso non riuscito"),
            QStringLiteral("Blocco"),
            QStringLiteral("Sblocco"),
            QStringLiteral("Apertura"),
            QStringLiteral("Modifica"),
            QStringLiteral("Nuova riga"),
            QStringLiteral("Cancellazione"),
            QStringLiteral("Scheda cancellata"),
            QStringLiteral("Stampa"),
            QStringLiteral("Cancellazione di dati"),
            QStringLiteral("Importazione di pazienti"),
            QStringLiteral("Esportazione per il commercialista"),
            QStringLiteral("Copia dello studio"),
            QStringLiteral("Esportazione delle spese sanitarie"),
            QStringLiteral("Esportazione dei file del programma"),
            QStringLiteral("Richiamo")};
}

QList<Row> rows(Database& db, const Filter& filter, int limit, bool* more) {
    // The always-true condition lets the join with " AND " produce valid SQL even when no filter
    // is set.
    QStringList conditions{QStringLiteral("1 = 1")};
    QVariantList params;
    if (filter.patient) {
        conditions << QStringLiteral("IDPaziente = ?");
        params << *filter.patient;
    }
    if (!filter.user.isEmpty()) {
        conditions << schema::equalsIgnoringCase(QStringLiteral("Utente"));
        params << filter.user;
    }
    if (!filter.event.isEmpty()) {
        conditions << QStringLiteral("Evento = ?");
        params << filter.event;
    }
    // The stored UTC text sorts as time does; a local day is turned into its UTC bounds.
    if (filter.from.isValid()) {
        conditions << QStringLiteral("Momento >= ?");
        params << momentText(QDateTime(filter.from, QTime(0, 0)));
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("Momento < ?");
        // The end bound is the start of the following local day. For `to` = 5 March the bound is 6
        // March 00:00 local, converted to UTC, so all of the 5th is included.
        params << momentText(QDateTime(filter.to.addDays(1), QTime(0, 0)));
    }
    // Only fixed condition text is spliced into the SQL; the filter values are bound as
    // parameters. One extra row is fetched to detect more: with `limit` 50, a 51st row sets
    // `*more`.
    Statement st(db, QStringLiteral("SELECT ID, Momento, Utente, Postazione, IDPaziente, Evento, "
                                    "Dettaglio FROM RegistroAccessi WHERE %1 "
                                    "ORDER BY Momento DESC, ID DESC LIMIT %2")
                         .arg(conditions.join(QStringLiteral(" AND ")))
                         .arg(limit + 1));
    st.bind(params);
    QList<Row> found;
    while (st.step()) {
        // The check runs before the row is built, so the extra row is never returned.
        if (found.size() == limit) {
            if (more)
                *more = true;
            return found;
        }
        Row row;
        row.id = st.value(0).toLongLong();
        row.moment = st.text(1);
        row.when = QDateTime::fromString(row.moment, Qt::ISODateWithMs);
        row.user = st.text(2);
        row.workstation = st.text(3);
        bool isNumber = false;
        const qint64 patient = st.value(4).toLongLong(&isNumber);
        // A null column is left unset even if the conversion reports success.
        if (isNumber && !st.isNull(4))
            row.patient = patient;
        row.event = st.text(5);
        row.detail = st.text(6);
        found << row;
    }
    if (more)
        *more = false;
    return found;
}

Entry changeEntry(const RowChange& change) {
    Entry entry;
    entry.patient = change.patient;
    switch (change.kind) {
    case RowChange::Kind::Added:
        entry.event = QStringLiteral("Nuova riga");
        break;
    case RowChange::Kind::Changed:
        entry.event = QStringLiteral("Modifica");
        break;
    case RowChange::Kind::Deleted:
        // Deleting from Pazienti removes a whole card, so it is logged as its own event.
        entry.event = change.table == u"Pazienti" ? QStringLiteral("Scheda cancellata")
                                                  : QStringLiteral("Cancellazione");
        break;
    }
    // The detail's first line names the table and row, for example "Pazienti, riga 7". Each column
    // then adds a line such as "Telefono: (vuoto) -> 0612".
    QStringList lines{QStringLiteral("%1, riga %2").arg(change.table).arg(change.id)};
    for (const RowChange::Column& column : change.columns)
        lines << QStringLiteral("%1: %2 -> %3")
                     .arg(column.name, valueText(column.before), valueText(column.after));
    entry.detail = lines.join(u'\n');
    return entry;
}

Verification verify(Database& db) {
    Verification result;
    Statement rows(db, QStringLiteral("SELECT ID, Momento, Utente, Postazione, IDPaziente, Evento, "
                                      "Dettaglio, Impronta FROM RegistroAccessi ORDER BY ID"));
    // Each row's text is hashed as the engine gives it, never turned into QString and back.
    QByteArray previous;
    // The chain is walked in ID order, not the Momento order that `rows` lists by.
    while (rows.step()) {
        ++result.rows;
        const QVariant id = rows.value(0);
        const QByteArray stored = rows.utf8(7).toByteArray();
        // After the first break, checking stops, but rows are still counted and `previous` still
        // follows the stored hashes to the end.
        if (!result.brokenAt) {
            const QByteArray expected = digestOf(
                {previous, QByteArray::number(id.toLongLong()), rows.utf8(1), rows.utf8(2),
                 rows.utf8(3), patientText(rows.value(4)).toUtf8(), rows.utf8(5), rows.utf8(6)});
            // The second test catches an ID whose stored text is not its own integer form. For
            // example, "12abc" converts to 0, and "0" differs from "12abc".
            if (expected != stored || id.toString() != QString::number(id.toLongLong()))
                result.brokenAt = id.toLongLong();
        }
        previous = stored;
    }
    const QByteArray last =
        db.scalar(QStringLiteral("SELECT MAX(Impronta) FROM RegistroFine")).toString().toUtf8();
    // This is only judged when the chain is whole. An empty log with an empty RegistroFine
    // compares empty to empty and is not flagged.
    result.endMissing = !result.brokenAt && previous != last;
    return result;
}

} // namespace accesslog
