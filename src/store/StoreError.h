#pragma once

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
    ChangedElsewhere,  // the row was changed since it was read; detail: the edits not stored
    Corrupt,           // the engine found the file damaged
    SetupFailed,       // the connection could not be set up as the store needs it
    ServerUnreachable, // the database server cannot be reached, or the connection to it broke
    LoginFailed,       // the server refused the user name or the password
    Sql,               // any other failure of the engine
};

class StoreError : public std::runtime_error {
public:
    StoreError(StoreErrorCode code, const QString& detail);
    StoreErrorCode code() const { return m_code; }
    QString detail() const { return m_detail; }

private:
    StoreErrorCode m_code;
    QString m_detail;
};
