// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class Database;

// How the practice's safety copies are kept, in its settings row, so every workstation of the
// practice reads the same.
namespace copysettings {

struct State {
    // The second folder every copy is also written to; empty when there is none.
    QString secondFolder;
    // The day a failure to write there was last told; invalid when never.
    QDate secondFolderTold;
    // The moment of the newest copy found good; invalid when there has been none.
    QDateTime lastGood;
    // The day the program began watching this practice's copies; invalid until then.
    QDate watchedSince;
    // The host name of the workstation that makes the copies of a server practice; empty: none.
    QString copyingWorkstation;
};

// A copy is overdue after this many days without a good one.
inline constexpr int kOverdueDays = 7;

// The settings row: the first, made when a practice has none. Throws StoreError.
qint64 settingsRow(Database& db);

// What the settings row holds; all empty on a practice of a version before these settings (the
// copy made before it is brought up to date). Throws StoreError.
State read(Database& db);
// Each writes one setting now; nothing on a practice of a version before these settings.
// Throw StoreError.
void setSecondFolderTold(Database& db, const QDate& day);
void setLastGood(Database& db, const QDateTime& moment);
void setWatchedSince(Database& db, const QDate& day);

// Whether the practice has gone without a good copy for kOverdueDays days on `today`: the last
// one is that old, or there has been none since the copies were first watched that long ago.
bool overdue(const State& state, const QDate& today);
// Whether a server practice's copy is due from the workstation `hostName` on `today`: it is the
// workstation named (case aside) and no good copy was made today.
bool serverCopyDue(const State& state, const QString& hostName, const QDate& today);

} // namespace copysettings
