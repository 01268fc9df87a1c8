// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/ContactConsents.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// Calling patients back: the kinds of recall and their intervals, the list of the cards due in a
// period, and the log of every contact made about a recall.
namespace recalls {

// ---- Kinds --------------------------------------------------------------------------------

struct Kind {
    qint64 id = 0; // 0: not stored yet
    QString name;
    int months = 12;
};

// Months between two recalls when a card has no kind.
inline constexpr int kDefaultMonths = 12;
inline constexpr int kMaxMonths = 120;
inline constexpr int kMaxKindName = 40;

// Every kind, by name.
QList<Kind> kinds(Database& db);
// What is wrong with a kind about to be saved (empty or long name, a name another kind has,
// months outside 1..120), in Italian; nothing when it may be saved.
std::optional<QString> kindProblem(Database& db, const Kind& kind);
// Adds the kind (id 0) or renames it (on every card of that kind too) and changes its interval;
// gives its ID. The caller checks it first with kindProblem; a refused one throws StoreError.
qint64 saveKind(Database& db, const Kind& kind);
// The months until a card's next recall: its kind's interval, a year when it has none or one
// that is no longer a kind.
int monthsFor(Database& db, qint64 patientId);

// ---- The contacts log ---------------------------------------------------------------------

enum class Way { Phone, Letter, Email, Sms };
// "telefono", "lettera", "e-mail", "SMS": as stored and shown.
QString wayName(Way way);
std::optional<Way> wayNamed(const QString& name);

// The answers a contact may get; a letter, e-mail or SMS sent is logged as "Inviato".
QStringList outcomes();
inline const QString kSent = QStringLiteral("Inviato");

struct Contact {
    qint64 patient = 0;
    QDateTime when; // stored as UTC
    Way way = Way::Phone;
    QString text;
    QString outcome;
    QString user;
};

// Adds a row to the log, in the caller's transaction when there is one.
void logContact(Database& db, const Contact& contact);
// A patient's contacts, the newest first.
QList<Contact> contactsOf(Database& db, qint64 patientId);

// ---- The list -----------------------------------------------------------------------------

// Recall dates from..to, both included; an invalid bound is open.
struct Period {
    QDate from;
    QDate to;
};
Period thisMonth(const QDate& today);
Period nextMonth(const QDate& today);
// Due before today.
Period overdue(const QDate& today);

// Which lines by their contacts since the recall became current (the kind's interval before the
// recall date).
enum class ContactState { Any, NotContacted, Contacted, Outcome };

struct Filter {
    Period period;
    QString kind; // empty: every kind
    ContactState state = ContactState::Any;
    QString outcome; // with ContactState::Outcome: the last contact's answer
};

struct Line {
    qint64 id = 0;
    QString surname;
    QString name;
    QDate recall;
    QString kind; // empty when the card has none
    int months = kDefaultMonths;
    QString address;
    QString phone;
    QString mobile;
    QString email;
    contactconsent::Consents consents;
    std::optional<Contact> lastContact; // since the recall became current
};

struct List {
    QList<Line> lines;    // by recall date, then surname and name
    int archived = 0;     // cards due in the period left out because archived
    int doNotContact = 0; // and those marked "Non contattare"
    int notDates = 0;     // cards whose recall is text that is no date (left out)
};

// A recall date as typed on the card ("15/03/2027", "15 3 27") or stored as ISO; nothing for
// text that is no date.
std::optional<QDate> recallDate(const QString& stored);

List list(Database& db, const Filter& filter);

} // namespace recalls
