#include "ui/StoreMessages.h"

#include "store/StoreError.h"

QString storeErrorMessage(const StoreError& error) {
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
        return QStringLiteral("Corvella ha intercettato un errore!");
    case StoreErrorCode::NoCurrentRow:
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
        return QStringLiteral("Questi dati sono stati modificati da un'altra postazione. Vengono "
                              "mostrati i dati aggiornati.\n\nModifiche non memorizzate:\n%1")
            .arg(error.detail());
    case StoreErrorCode::ServerUnreachable:
        return QStringLiteral("Impossibile comunicare con il server del database: la modifica non "
                              "è stata memorizzata.\n%1")
            .arg(error.detail());
    case StoreErrorCode::LoginFailed:
        return QStringLiteral("Il server del database ha rifiutato l'accesso: nome utente o "
                              "password errati.\n%1")
            .arg(error.detail());
    case StoreErrorCode::UnknownColumn:
    case StoreErrorCode::Sql:
        break;
    }
    return QStringLiteral("Errore del database:\n%1").arg(error.detail());
}
