// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Database;

// What a patient allowed about being contacted, kept on the card: a consent (yes/no, since when)
// for each way, a note on how it was given, and a refusal of any contact ("Non contattare") that
// overrides them. Whatever contacts patients asks here first.
namespace contactconsent {

enum class Way { Sms, Email, Post };

// The way as the practice names it: "SMS", "e-mail", "posta".
QString wayName(Way way);
// The card's columns of a way's consent and of its date ("ConsensoSMS", "DataConsensoSMS").
QString consentColumn(Way way);
QString dateColumn(Way way);

struct Consent {
    bool given = false;
    std::optional<QDate> since;
};

struct Consents {
    Consent sms, email, post;
    QString note;
    bool doNotContact = false;

    const Consent& of(Way way) const;
    // Whether the patient may be contacted by this way: consent given and no refusal.
    bool allows(Way way) const { return !doNotContact && of(way).given; }
};

// The card's consents; all refused for a card that does not exist.
Consents read(Database& db, qint64 patientId);

} // namespace contactconsent
