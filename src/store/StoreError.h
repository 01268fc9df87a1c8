// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

// Why a record-store operation failed; screens map codes to their own messages.
enum class StoreErrorCode {
    DatabaseMissing,         // the path names no file
    NotADatabase,            // the file is not a Corvella database
    NewerDatabase,           // written by a newer program: never touched
    CannotCreate,            // a new database file could not be made
    PendingEditsNotWritable, // a pending value does not fit its column; the cursor stays
    NoCurrentRow,            // edit, update or delete with no current row
    UnknownColumn,
    CounterExhausted,  // no ID left within the table's limit
    ReadOnlySource,    // the source has no ID column, so its rows cannot be told apart for writing
    RowMissing,        // the row to update or delete is no longer in the table
    ChangedElsewhere,  // columns were changed since the row was read: their edits not stored
    Corrupt,           // the engine found the file damaged
    SetupFailed,       // the connection could not be set up as the store needs it
    ServerUnreachable, // the database server cannot be reached, or the connection to it broke,
                       // while nothing was being changed (opening, reading)
    ServerLostWrite,   // the connection broke while a change was being stored (the server drops
                       // a transaction it could not finish)
    LoginFailed,       // the server refused the user name or the password
    CertificateNotVerified, // the server's TLS certificate could not be verified; detail: the
                            // root certificate file it is checked against, then the failure
    CertificateWrongName,   // the server's certificate is made out to another name
    TlsUnavailable,         // the address requires TLS, the server offers none
    UnknownSslMode,         // the address's sslmode is not one libpq knows
    Sql,                    // any other failure of the engine
};

// An edit a save did not store because another workstation changed its column meanwhile.
struct RefusedEdit {
    QString column;
    QString value; // as typed
};

class StoreError : public std::runtime_error {
public:
    StoreError(StoreErrorCode code, const QString& detail, QList<RefusedEdit> refused = {});
    StoreErrorCode code() const { return m_code; }
    QString detail() const { return m_detail; }
    // ChangedElsewhere: the edits not stored, in column order; the screen names their boxes.
    const QList<RefusedEdit>& refused() const { return m_refused; }

private:
    StoreErrorCode m_code;
    QString m_detail;
    QList<RefusedEdit> m_refused;
};
