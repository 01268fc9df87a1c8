// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/StoreMessages.h"

#include "store/StoreError.h"

#include <QTextDocumentFragment>

namespace {

// The refused edits, one line each: the box's caption and what was typed in it, as plain text.
QString refusedLines(const StoreError& error,
                     const std::function<QString(const QString&)>& captionOf) {
    // With no refused edits listed, the error's detail is shown instead.
    if (error.refused().isEmpty())
        return error.detail();
    QStringList lines;
    for (const RefusedEdit& edit : error.refused()) {
        // Rich-text values are shown as their plain text, so "<b>x</b>" becomes "x".
        const QString value = Qt::mightBeRichText(edit.value)
                                  ? QTextDocumentFragment::fromHtml(edit.value).toPlainText()
                                  : edit.value;
        // Without a captionOf function the column name is used. Values are trimmed, so column
        // "phone" captioned "Phone" with " 555 " gives "Phone: 555".
        lines << QStringLiteral("%1: %2").arg(captionOf ? captionOf(edit.column) : edit.column,
                                              value.trimmed());
    }
    // The lines are joined with single newlines and no trailing newline.
    return lines.join(u'\n');
}

} // namespace

QString storeErrorMessage(const StoreError& error,
                          const std::function<QString(const QString&)>& captionOf) {
    // Each listed code returns its own message. UnknownColumn and Sql break out to the general
    // message at the end.
    switch (error.code()) {
    case StoreErrorCode::DatabaseMissing:
        return QStringLiteral("Il database indicato non esiste:\n%1").arg(error.detail());
    case StoreErrorCode::NotADatabase:
        return QStringLiteral("Il file indicato non è un database di Corvella:\n%1")
            .arg(error.detail());
    case StoreErrorCode::NewerDatabase:
        return QStringLiteral("Il database indicato è stato creato da una versione più recente "
                              "di Corvella e non può essere aperto:\n%1")
            .arg(error.detail());
    case StoreErrorCode::CannotCreate:
        return QStringLiteral("Impossibile creare il database nella posizione indicata:\n%1")
            .arg(error.detail());
    case StoreErrorCode::PendingEditsNotWritable:
        // The detail is not shown; this is the same text leavingFailedClosing shows.
        return QStringLiteral("Corvella ha intercettato un errore!");
    case StoreErrorCode::NoCurrentRow:
        // This message and the three after it are fixed texts that carry no detail.
        return QStringLiteral("Nessun record corrente.");
    case StoreErrorCode::CounterExhausted:
        return QStringLiteral("Numero massimo di schede raggiunto.");
    case StoreErrorCode::ReadOnlySource:
        return QStringLiteral("Questi dati si possono solo consultare: la modifica non è stata "
                              "memorizzata.");
    case StoreErrorCode::RowMissing:
        return QStringLiteral("Il record non esiste più nel database: la modifica non è stata "
                              "memorizzata.");
    case StoreErrorCode::Corrupt:
        return QStringLiteral("Il database è danneggiato e non può essere aperto.\n%1")
            .arg(error.detail());
    case StoreErrorCode::SetupFailed:
        return QStringLiteral("Impossibile preparare il database per l'uso:\n%1")
            .arg(error.detail());
    case StoreErrorCode::ChangedElsewhere:
        // This case lists the refused edits, each named by caption through refusedLines, rather
        // than the detail.
        return QStringLiteral("Questi dati sono stati modificati da un'altra postazione. Vengono "
                              "mostrati i dati aggiornati.\n\nModifiche non memorizzate:\n%1")
            .arg(refusedLines(error, captionOf));
    case StoreErrorCode::ServerUnreachable:
        return QStringLiteral("Impossibile comunicare con il server del database: i dati non sono "
                              "stati letti.\n%1")
            .arg(error.detail());
    case StoreErrorCode::ServerLostWrite:
        return QStringLiteral("Impossibile comunicare con il server del database: la modifica non "
                              "è stata memorizzata.\n%1")
            .arg(error.detail());
    case StoreErrorCode::CertificateNotVerified: {
        // The detail starts with the root certificate file.
        const qsizetype end = error.detail().indexOf(u'\n');
        return QStringLiteral(
                   "Il certificato del server del database non può essere verificato, quindi la "
                   "connessione non è stata aperta.\nIl certificato radice con cui verificarlo è "
                   "atteso nel file:\n%1\nCopiare in quel file il certificato radice ricevuto "
                   "dall'amministratore del server, oppure indicarne un altro nell'indirizzo con "
                   "sslrootcert=percorso.\n\n%2")
            .arg(error.detail().left(end), end < 0 ? QString() : error.detail().mid(end + 1));
    }
    case StoreErrorCode::CertificateWrongName:
        return QStringLiteral("Il certificato del server del database è intestato a un nome "
                              "diverso da quello scritto nell'indirizzo, quindi la connessione non "
                              "è stata aperta.\nNell'indirizzo usare il nome del server scritto "
                              "nel suo certificato.\n\n%1")
            .arg(error.detail());
    case StoreErrorCode::TlsUnavailable:
        return QStringLiteral("Il server del database non accetta connessioni protette (TLS), ma "
                              "l'indirizzo le richiede con sslmode.\nAttivare TLS sul server "
                              "oppure cambiare sslmode nell'indirizzo.\n\n%1")
            .arg(error.detail());
    case StoreErrorCode::UnknownSslMode:
        // The message lists the sslmode values the address accepts, followed by the detail.
        return QStringLiteral("Il valore di sslmode scritto nell'indirizzo del server non esiste."
                              "\nValori ammessi: disable, allow, prefer, require, verify-ca, "
                              "verify-full.\n\n%1")
            .arg(error.detail());
    case StoreErrorCode::LoginFailed:
        return QStringLiteral("Il server del database ha rifiutato l'accesso: nome utente o "
                              "password errati.\n%1")
            .arg(error.detail());
    case StoreErrorCode::UnknownColumn:
    case StoreErrorCode::Sql:
        break;
    }
    // Codes that break out of the switch get this general message with the detail.
    return QStringLiteral("Errore del database:\n%1").arg(error.detail());
}
