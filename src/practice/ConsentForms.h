// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/AccessLog.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class Database;

// The practice's consent forms and the consents its patients signed. A form's words are the
// practice text "modulo/<ID>" with all its versions, so a signed copy always names the version
// signed; a signed consent is only ever added, and withdrawn at most once, never edited or
// removed. The treatment entry asks which treatment categories still lack a valid consent.
namespace consentforms {

enum class Kind { Treatment, Privacy, Contacts };
// "Consenso a un trattamento", "Informativa privacy", "Consenso ai contatti".
QString kindName(Kind kind);

struct Form {
    qint64 id = 0; // 0: a form not saved yet
    QString name;
    Kind kind = Kind::Treatment;
    QStringList categories; // the treatment categories a treatment consent covers
    bool guardian = false;  // signed by a parent or guardian for the patient
    int resignFrom = 0;     // a consent to a version before this one no longer holds; 0: any
    int version = 0;        // the newest version of its text
};

// The text key of a form's words.
QString textKey(qint64 formId);

// Every form, in the order they were made.
QList<Form> forms(Database& db);
std::optional<Form> form(Database& db, qint64 id);
// The treatment categories the forms cover, sorted, each once.
QStringList knownCategories(Database& db);

// A form or a consent that may not be stored; the message is Italian and says why.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Stores a form and its text (the next version when the text changed) in one transaction, and
// gives it back as stored. Refused for an empty name or a text with a problem
// (textfields::textProblem). Throws StoreError.
Form save(Database& db, Form form, const QString& text, const QString& user, const QDateTime& now);

enum class Signer { Patient, Guardian };
enum class Source { Screen, File, Scanner };
// "firmato a schermo", "da file", "da scanner".
QString sourceName(Source source);

// The most bytes a signed document may have.
inline constexpr qint64 kMaxDocumentBytes = 20 * 1024 * 1024;

struct Signing {
    qint64 patient = 0;
    qint64 form = 0;
    int version = 0;
    QDate date;
    Signer signer = Signer::Patient;
    QString guardianName;
    Source source = Source::Screen;
    QByteArray document;  // the PDF or the picture, as it came
    QString documentType; // "application/pdf", "image/png", ...
    QString user;
};

struct Signed {
    qint64 id = 0;
    qint64 patient = 0;
    qint64 form = 0;
    QString formName;
    int version = 0;
    QDate date;
    Signer signer = Signer::Patient;
    QString guardianName;
    Source source = Source::Screen;
    QString documentType;
    QString hash; // SHA-256 of the document, lower-case hex
    QString user;
    std::optional<QDate> withdrawn;
    QString withdrawalNote;
};

// The SHA-256 of a document as lower-case hex.
QString documentHash(const QByteArray& document);
// The type of a signed document by its first bytes: "application/pdf" or an image type Qt reads;
// nothing for anything else.
std::optional<QString> documentType(const QByteArray& document);
// What is wrong with a document about to be kept (empty, too big, neither a PDF nor a picture);
// nothing when it may be kept.
std::optional<QString> documentProblem(const QByteArray& document);

// Records a signed consent with its document and hash, and the log row when given, in one
// transaction; gives its ID. Refused for a document with a problem, an unknown form or version,
// or a guardian without a name. Throws StoreError.
qint64 sign(Database& db, const Signing& signing, const std::optional<accesslog::Entry>& log);
// A patient's signed consents, the newest first (without their documents).
QList<Signed> signedBy(Database& db, qint64 patient);
// The document of a signed consent, byte for byte.
QByteArray document(Database& db, qint64 consentId);
// Withdraws a signed consent on a day, with a note; refused when it is withdrawn already or
// there is no such consent. The log row goes in the same transaction. Throws StoreError.
void withdraw(Database& db, qint64 consentId, const QDate& date, const QString& note,
              const std::optional<accesslog::Entry>& log);

// The treatment categories of price list lines, by description (a line may have none).
using CategoryMap = QHash<QString, QString>; // description -> category
CategoryMap categoryMap(Database& db);
// Replaces the whole mapping in one transaction; lines with no category are left out.
void setCategoryMap(Database& db, const CategoryMap& map);
// The category of one price list line; empty for none.
QString categoryOf(Database& db, const QString& description);

// Which of these categories lack a valid consent for the patient: no treatment consent covering
// it was signed, or each one signed was withdrawn or signed for a version older than the one
// its form asks to sign anew from. In the order given, each once; empty categories are skipped.
QStringList lackingConsent(Database& db, qint64 patient, const QStringList& categories);
// Whether the patient ever signed a privacy notice (withdrawn or not).
bool privacyNoticeSigned(Database& db, qint64 patient);

} // namespace consentforms
