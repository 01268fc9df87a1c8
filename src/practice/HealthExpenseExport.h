// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/InvoiceRegister.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Database;

// The file of health expenses sent to the Sistema Tessera Sanitaria for the patients' pre-filled
// tax returns: every invoice of the register issued in a period, as one `documentoSpesa` of a
// `precompilata` document (the format's 2021 revision), the tax codes encrypted with the public key
// of the Sistema TS's certificate, the XML inside a zip archive.
namespace healthexpense {

// Encrypts a tax code as the Sistema TS requires: RSA with the certificate's public key,
// PKCS#1 v1.5 padding, base64.
class Encryptor {
public:
    virtual ~Encryptor() = default;
    virtual QString encrypt(const QString& taxCode) = 0;
};

// The key of a certificate file (PEM or DER); nothing, with the reason in `error`, when the file
// cannot be read or holds no RSA key.
std::unique_ptr<Encryptor> encryptorFor(const QString& certificatePath, QString* error);

// What the export reads from the settings.
struct Practice {
    QString vatNumber;        // partitaiva
    QString practitionerCode; // codicefisc
    int device = 1;
    bool stampDutyOwnLine = false;
    QString certificatePath;
};

// An invoice the file will carry.
struct Expense {
    invoiceregister::IssuedInvoice invoice;
    QString patient; // surname and first name, for messages
    QString taxCode; // empty when the patient refused
    bool refused = false;
};

// An invoice the file cannot carry as it stands, and why.
struct Excluded {
    QDate date;
    QString number; // empty for a ledger row whose invoice could not be read
    QString patient;
    QString reason;
};

struct Plan {
    QDate from;
    QDate to;
    Practice practice;
    // What stops the whole export (settings missing or wrong); when not empty nothing is written.
    QStringList blocking;
    QList<Expense> expenses;
    QList<Excluded> excluded;
};

// Reads the settings, the register and the patients' codes and sorts the period's invoices into
// those the file carries and those it cannot.
Plan prepare(Database& db, const QDate& from, const QDate& to);

// What the export knows of an invoice's patient.
struct PatientCode {
    QString name;         // surname and first name
    QString code;         // the tax code, normalised
    bool refused = false; // the patient refused to have the expense sent with the code
    bool found = false;   // the card is still there
};

// The settings as stored; a practice with no settings row gives the defaults.
Practice readPractice(Database& db);
// What in the settings or the period stops the whole export, one line each.
QStringList blockingProblems(const Practice& practice, const QDate& from, const QDate& to);
// Why the file cannot carry this invoice as it stands; nothing when it can. `sameNumberInYear` is
// how many invoices of the invoice's year carry its number.
std::optional<QString> exclusionReason(const invoiceregister::IssuedInvoice& invoice,
                                       const PatientCode& patient, int sameNumberInYear,
                                       bool stampDutyOwnLine);

// One line per excluded invoice, in Italian, for the user.
QStringList describe(const QList<Excluded>& excluded);

// The XML of the expenses (UTF-8).
QByteArray xml(const Plan& plan, Encryptor& encryptor);

// The name of the XML inside the archive.
QString entryName(const Plan& plan);

// Writes the XML into a zip archive at `path`, replacing it whole or leaving it as it was. The
// entry carries `day` (the period's last day) as its time, so the archive depends on the data only.
void writeZip(const QString& path, const QString& entry, const QByteArray& content,
              const QDate& day);

// Why an export wrote nothing, in Italian for the user.
struct ExportError {
    QString message;
};

// xml and writeZip with the certificate of the settings; throws ExportError when the plan is
// blocked, has nothing to send, or the file cannot be written. Returns the documents written.
int exportTo(const Plan& plan, const QString& path);

} // namespace healthexpense
