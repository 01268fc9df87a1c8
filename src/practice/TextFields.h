// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The one field engine of the texts the practice edits (consent forms, letters, e-mail messages,
// labels): a field is a name in braces, "{cognome}", filled from the card, the practice's settings
// and what the document adds ("{prestazioni}" of a consent, say). An unknown field is named when
// a text is saved, and left as typed when one is filled.
namespace textfields {

struct Field {
    QString name;        // without braces: "cognome"
    QString description; // what fills it, for the list beside an editor
};

// The fields every practice text may hold, in the order an editor lists them.
const QList<Field>& known();

// The field names a text holds, each once, in the order they first appear.
QStringList fieldsIn(const QString& text);

// What is wrong with a text about to be saved, in Italian: too long, holding characters that are
// not text, or naming fields that are neither known nor among `extra`. Nothing when it may be
// saved.
inline constexpr int kMaxTextLength = 100000;
std::optional<QString> textProblem(const QString& text, const QStringList& extra = {});

using Values = QHash<QString, QString>;

// The text with each field that has a value replaced by it; every other brace stays as it is.
QString fill(const QString& text, const Values& values);

// The values of one card and the practice: names, birth date, tax code, address, telephones,
// e-mail, recall date, "{data}" (today), "{studio}" and "{medico}" (the settings' first two
// heading lines). Empty values for a card that does not exist.
Values cardValues(Database& db, qint64 patientId, const QDate& today);

} // namespace textfields
