// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The texts the practice edits, kept with every version they were saved in: a consent form, the
// recall letter, an e-mail message. A key names the text ("modulo/12", "richiamo/lettera"); each
// save of a changed text adds the key's next version, so whatever was made from a version (a
// signed form, a letter sent) can show the words it was made from.
namespace practicetexts {

struct Version {
    QString key;
    int number = 0;
    QString text;
    QDateTime saved; // UTC
    QString user;    // who saved it; empty in a practice without users
};

// The key's newest version; nothing for a key never saved.
std::optional<Version> current(Database& db, const QString& key);
// One version of a key; nothing when there is no such version.
std::optional<Version> version(Database& db, const QString& key, int number);
// Every version of a key, the oldest first.
QList<Version> history(Database& db, const QString& key);

// Saves the text as the key's next version and gives its number, in one transaction; a text equal
// to the newest version is not saved again and gives that version's number. The caller checks the
// text first (textfields::textProblem); a key longer than the column refuses with StoreError.
int save(Database& db, const QString& key, const QString& text, const QString& user,
         const QDateTime& now);

} // namespace practicetexts
